#pragma once
// The owner of an exporter that an image creates (Image::CreateExportImage). The exporter
// classes live above the image model, so the owner deletes through a function the creator
// supplies with the exporter.
#include <memory>

namespace PictavelCore {

class ExportImage;

struct ExportImageDeleter {
    void (*destroy)(ExportImage*) = nullptr;
    void operator()(ExportImage* exporter) const {
        if (destroy) destroy(exporter);
    }
};

using ExportImagePtr = std::unique_ptr<ExportImage, ExportImageDeleter>;

}  // namespace PictavelCore
