#include "camera_images/export/JPEGCompressor.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "camera_images/export/Thumbnail.h"
#include "foundation/File.h"

namespace PictavelCore {

// The library's records. The jump buffer follows the error manager, so error_exit finds it.
struct JPEGCompressor::Library {
    struct Destination {
        jpeg_destination_mgr pub;
        JPEGCompressor* owner;
    };
    struct Errors {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };

    jpeg_compress_struct record;
    Destination destination;
    Errors errors;
    // The status a library error in the current step reports.
    int32_t stage;

    static void InitDestination(j_compress_ptr c) { OwnerOf(c)->InitDestination(); }
    static boolean EmptyBuffer(j_compress_ptr c) {
        OwnerOf(c)->EmptyBuffer();
        return TRUE;
    }
    static void TermDestination(j_compress_ptr c) { OwnerOf(c)->TermDestination(); }
    static JPEGCompressor* OwnerOf(j_compress_ptr c) { return reinterpret_cast<Destination*>(c->dest)->owner; }

    // Never returns to the library: back to the step that set the jump.
    static void ErrorExit(j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); }
    // Messages are counted (warnings only), never printed.
    static void EmitMessage(j_common_ptr c, int level) {
        if (level < 0) ++c->err->num_warnings;
    }
    static void OutputMessage(j_common_ptr) {}
    static void FormatMessage(j_common_ptr, char* buffer) { buffer[0] = '\0'; }
    static void ResetErrorManager(j_common_ptr c) {
        c->err->num_warnings = 0;
        c->err->msg_code = 0;
    }
};

namespace {

using Library = JPEGCompressor::Library;

struct Parameters {
    int32_t width, height, components, density, densityUnit, quality;
    const int32_t* luminance;
    const int32_t* chrominance;
    bool writeAllTables;
};

// --- the steps that may jump back -------------------------------------------------------
// Each sets the jump itself and holds nothing with a destructor, so a library error skips
// only the library's own frames.

int32_t DestroyAfterFailedCreation(Library* lib) {
    if (setjmp(lib->errors.jump)) return JPEGCompressor::kBadArguments;
    jpeg_destroy_compress(&lib->record);
    return JPEGCompressor::kLibraryError;
}

int32_t CreateRecord(Library* lib) {
    if (setjmp(lib->errors.jump)) {
        lib->stage = 2105;
        return DestroyAfterFailedCreation(lib);
    }
    lib->stage = JPEGCompressor::kParameterError;
    jpeg_CreateCompress(&lib->record, JPEG_LIB_VERSION, sizeof(struct jpeg_compress_struct));
    return 0;
}

void AddQuantTables(Library* lib, const Parameters& p) {
    if (!p.luminance && !p.chrominance) return;
    const int scale = jpeg_quality_scaling(p.quality);
    const int32_t* tables[2] = {p.luminance, p.chrominance};
    for (int slot = 0; slot < 2; ++slot) {
        if (!tables[slot]) continue;
        unsigned int values[DCTSIZE2];
        for (int i = 0; i < DCTSIZE2; ++i) values[i] = static_cast<unsigned int>(tables[slot][i]);
        jpeg_add_quant_table(&lib->record, slot, values, scale, TRUE);
    }
}

int32_t SetParameters(Library* lib, const Parameters& p) {
    if (setjmp(lib->errors.jump)) return lib->stage;
    lib->stage = JPEGCompressor::kParameterError;
    jpeg_compress_struct& r = lib->record;
    r.image_width = static_cast<uint16_t>(p.width);
    r.image_height = static_cast<uint16_t>(p.height);
    r.input_components = p.components;
    r.in_color_space = p.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&r);
    r.X_density = static_cast<uint16_t>(p.density);
    r.Y_density = static_cast<uint16_t>(p.density);
    r.density_unit = static_cast<uint8_t>(p.densityUnit);
    r.write_JFIF_header = FALSE;
    r.write_Adobe_marker = FALSE;
    r.dct_method = JDCT_IFAST;
    lib->stage = JPEGCompressor::kQuantTableError;
    AddQuantTables(lib, p);
    lib->stage = JPEGCompressor::kParameterError;
    jpeg_start_compress(&r, p.writeAllTables ? TRUE : FALSE);
    return 0;
}

int32_t WriteScanline(Library* lib, const uint8_t* row) {
    if (setjmp(lib->errors.jump)) return JPEGCompressor::kLibraryError;
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    jpeg_write_scanlines(&lib->record, rows, 1);
    return 0;
}

int32_t FinishStream(Library* lib) {
    if (setjmp(lib->errors.jump)) return JPEGCompressor::kFinishError;
    jpeg_finish_compress(&lib->record);
    return 0;
}

void DestroyRecord(Library* lib) {
    if (setjmp(lib->errors.jump)) return;
    jpeg_destroy_compress(&lib->record);
}

void InitErrorManager(Library* lib) {
    std::memset(&lib->errors.pub, 0, sizeof lib->errors.pub);
    lib->errors.pub.error_exit = Library::ErrorExit;
    lib->errors.pub.emit_message = Library::EmitMessage;
    lib->errors.pub.output_message = Library::OutputMessage;
    lib->errors.pub.format_message = Library::FormatMessage;
    lib->errors.pub.reset_error_mgr = Library::ResetErrorManager;
    lib->errors.pub.trace_level = 0;
}

}  // namespace

JPEGCompressor::JPEGCompressor(int32_t width, int32_t height, int32_t components, const int32_t* luminanceTable,
                               const int32_t* chrominanceTable, int32_t quality, int32_t density, int32_t densityUnit,
                               int32_t chunkSize, Thumbnail* thumbnailA, Thumbnail* thumbnailB, bool writeAllTables,
                               bool expandGrayToRGB, File* sink)
    : luminanceTable_(luminanceTable),
      chrominanceTable_(chrominanceTable),
      quality_(quality),
      thumbnailA_(thumbnailA),
      thumbnailB_(thumbnailB),
      library_(std::make_unique<Library>()),
      chunkSize_(chunkSize),
      sink_(sink),
      writeAllTables_(writeAllTables),
      expandGrayToRGB_(expandGrayToRGB),
      rowBuffer_(BlockOMemoryBase::kPinned),
      width_(width),
      height_(height),
      components_(components),
      density_(density),
      densityUnit_(densityUnit) {
    std::memset(&library_->record, 0, sizeof library_->record);
    if (!expandGrayToRGB_) return;
    components_ = 3;
    // A width that Start refuses gets no buffer at all.
    if (width_ >= 1 && width_ <= kMaxSide) {
        rowBuffer_.Create(uint32_t(width_) * 3);
        rowBuffer_.SetPurgeLevel(BlockOMemoryBase::kPinned);
    }
}

JPEGCompressor::~JPEGCompressor() {
    // A compression left without Finish still gives its record back.
    if (created_) DestroyRecord(library_.get());
    rowBuffer_.Free();
}

int32_t JPEGCompressor::Start() {
    if (width_ < 1 || width_ > kMaxSide || height_ < 1 || height_ > kMaxSide || (components_ != 1 && components_ != 3))
        return kBadArguments;
    Library* lib = library_.get();
    lib->record.err = &lib->errors.pub;
    lib->destination.pub.init_destination = Library::InitDestination;
    lib->destination.pub.empty_output_buffer = Library::EmptyBuffer;
    lib->destination.pub.term_destination = Library::TermDestination;
    lib->destination.owner = this;
    lib->stage = kLibraryError;

    try {
        if (chunkSize_ < 1) throw std::bad_alloc();
        buffer_.assign(size_t(chunkSize_), 0);
        // Only a growing memory buffer can fail to grow; its replacement is ready beforehand.
        if (!sink_) scratch_.assign(size_t(chunkSize_), 0);
    } catch (const std::bad_alloc&) {
        status_ = kOutOfMemory;
        return kOutOfMemory;
    }
    InitErrorManager(lib);

    if (const int32_t status = CreateRecord(lib)) return status;
    created_ = true;
    lib->record.dest = &lib->destination.pub;
    status_ = 0;
    const Parameters p{width_,   height_,         components_,       density_,       densityUnit_,
                       quality_, luminanceTable_, chrominanceTable_, writeAllTables_};
    return SetParameters(lib, p);
}

int32_t JPEGCompressor::WriteRow(const uint8_t* row) {
    if (status_ != 0) return 0;
    if (!created_ || !row) return kLibraryError;
    try {
        if (thumbnailA_) thumbnailA_->AddRow(row);
        if (thumbnailB_) thumbnailB_->AddRow(row);
    } catch (...) {
        return kThumbnailRefusedRow;
    }
    if (!expandGrayToRGB_) return WriteScanline(library_.get(), row);

    auto* expanded = static_cast<uint8_t*>(rowBuffer_.GetData());
    if (!expanded) return kLibraryError;
    for (int32_t i = 0; i < width_; ++i) expanded[3 * i] = expanded[3 * i + 1] = expanded[3 * i + 2] = row[i];
    return WriteScanline(library_.get(), expanded);
}

int32_t JPEGCompressor::Finish() {
    if (!created_) return status_ ? status_ : kFinishError;
    int32_t result = status_;
    if (result == 0) {
        result = FinishStream(library_.get());
        if (result == 0) result = status_;
    }
    DestroyRecord(library_.get());
    created_ = false;
    return result;
}

const uint8_t* JPEGCompressor::GetData() const {
    if (total_ == 0 || buffer_.empty()) return nullptr;
    return buffer_.data();
}

// --- destination ------------------------------------------------------------------------

void JPEGCompressor::PointLibraryAt(uint8_t* start, size_t free) noexcept {
    library_->destination.pub.next_output_byte = start;
    library_->destination.pub.free_in_buffer = free;
}

void JPEGCompressor::InitDestination() noexcept { PointLibraryAt(buffer_.data(), size_t(chunkSize_)); }

void JPEGCompressor::WriteToSink(const uint8_t* bytes, size_t count) noexcept {
    if (status_ != 0 || count == 0) return;
    try {
        sink_->Write(bytes, 1, count);
    } catch (const OrxErrp& e) {
        status_ = kSinkWriteError;
        sinkFailure_ = e;
    } catch (...) {
        // Whatever else the sink threw, the stream is cut: the status says so.
        status_ = kSinkWriteError;
    }
}

void JPEGCompressor::EmptyBuffer() noexcept {
    const size_t chunk = size_t(chunkSize_);
    total_ += chunkSize_;
    if (sink_) {
        WriteToSink(buffer_.data(), chunk);
        PointLibraryAt(buffer_.data(), chunk);
        return;
    }
    if (!inScratch_) {
        try {
            buffer_.resize(buffer_.size() + chunk);
            PointLibraryAt(buffer_.data() + total_, chunk);
            return;
        } catch (...) {
            status_ = kOutOfMemory;
            inScratch_ = true;
        }
    }
    PointLibraryAt(scratch_.data(), chunk);
}

void JPEGCompressor::TermDestination() noexcept {
    const uint8_t* start = inScratch_ ? scratch_.data() : (sink_ ? buffer_.data() : buffer_.data() + total_);
    const size_t written = size_t(library_->destination.pub.next_output_byte - start);
    if (sink_) WriteToSink(buffer_.data(), written);
    total_ += int64_t(written);
}

}  // namespace PictavelCore
