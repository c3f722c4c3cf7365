#pragma once
// The base of every image of the imaging library: the file path, the processing parameters,
// attached sounds, the IPTC record, metadata texts, the open state that the ImagePool counts,
// change listeners and the strip renderer. Images are shared through OrxRef; an image stays
// in the pool only while somebody outside the pool holds it.
//
// The 145 virtual operations are in the order of the image table. What a concrete image must
// supply is pure; every other operation answers the base behaviour written beside it.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRef.h"
#include "foundation/OrxRefCount.h"
#include "foundation/PTRect.h"
#include "imaging/ColorPixelLayout.h"
#include "imaging/ColorProfile.h"
#include "imaging/ColorTransform.h"
#include "imaging/ExportImagePtr.h"
#include "imaging/ImageChangeCB.h"
#include "imaging/ImageChangeKind.h"
#include "imaging/ImageProcessParam.h"
#include "imaging/metadata/IPTCNAARecord2.h"

struct QLNXRect;

namespace PictavelCore {

class ImageRendering;
class PixelArray;
class ProgressAccumulator;
class ProgressCB;
struct PlaneLayout;

class Image : public OrxRefCount<OrxMutex> {
public:
    using Triple16 = std::array<int16_t, 3>;
    using Triple32 = std::array<int32_t, 3>;
    using QuantTable = std::array<int32_t, 64>;

    explicit Image(const FilePathSpec& path);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Under the image's lock: when the pool's reference and one other are all that is left and
    // the pool holds this very object, the image first leaves the pool (whose reference goes
    // inside that call). True when the caller let go of the last reference and must delete.
    bool Release() override;

    // --- the image table -------------------------------------------------------------------
    virtual std::string GetLightingProfileID(int32_t lighting);     // ""
    virtual std::string GetLookProfileID(const std::string& look);  // ""
    virtual std::string GetOutputProfileID(int32_t output);         // ""
    // Closes the image (this class's Close) when it is still open.
    ~Image() override;
    virtual ImageProcessParam& GetProcessParam();  // the own parameters
    virtual ImageProcessParam GetCameraProcessParam() = 0;
    virtual ImageProcessParam GetAutoProcessParam() = 0;
    virtual ImageProcessParam GetCustomProcessParam() = 0;
    virtual FilePathSpec GetPath();
    virtual std::vector<FilePathSpec> GetSounds();
    virtual int32_t GetSoundCount();
    // The file name with its extension, into `name`, which it returns.
    virtual std::string& GetFileName(std::string& name);
    // Seconds since 1970.
    virtual int32_t GetCaptureTime() = 0;
    virtual std::string GetDateText();
    // From the capture time in local time, when it is known and converts.
    virtual void UpdateDateText();
    virtual std::string GetCameraModel();
    virtual std::string GetCameraText();  // the maker's name
    virtual std::string GetFirmwareVersion();
    virtual int32_t GetImageNumber();  // -1 unknown
    virtual bool IsOpen();
    virtual bool GetMarkFlag();
    virtual int32_t GetOpenTime();
    virtual IPTCNAARecord2& GetIPTCRecord();
    virtual bool IsModified();
    virtual void SetModified(bool modified);
    virtual bool CanSharpen();                                                                      // false
    virtual std::vector<int32_t> GetSettingValues();                                                // empty
    virtual std::vector<int32_t> GetPercentBValues();                                               // four zeros
    virtual std::vector<int32_t> GetPercentBAltValues();                                            // four zeros
    virtual std::vector<int32_t> GetPercentCValues();                                               // four zeros
    virtual std::vector<int32_t> GetSpareValues();                                                  // four zeros
    virtual void GetPercentARange(int32_t& low, int32_t& high);                                     // 0, 0
    virtual void GetPercentBSteps(int32_t settingValue, int32_t& first, int32_t& last);             // 0, 0
    virtual bool HasRealSetting();                                                                  // false
    virtual void GetExposureRange(float& low, float& high);                                         // 0, 0
    virtual void GetLastValueRange(int32_t& low, int32_t& high);                                    // 0, 0
    virtual void GetWhitePointRange(int16_t type, uint16_t& low, uint16_t& value, uint16_t& high);  // 0, 0, 0
    virtual bool IsColor();                                                                         // false
    virtual bool HasLightingTriples();
    virtual void GetLightingTripleRange(int16_t& low, int16_t& middle, int16_t& high);
    virtual bool HasLevelLimits();
    // Lower limit, middle value, upper limit.
    virtual Triple32 GetLevelLimits();
    virtual int32_t GetLevelValue();
    virtual float GetLevelGap();
    virtual bool ComputeExposureTableFromLevels(const std::array<float, 3>& levels, int32_t entries,
                                                void* table);  // false
    virtual std::vector<int32_t> GetAvailableLightings();      // empty
    virtual std::vector<int32_t> GetBalanceModes();            // empty
    virtual bool SupportsLightingFour();                       // false
    // The file system's read-only attribute of the path.
    virtual bool IsReadOnly();
    virtual bool SupportsOptionA();  // false
    virtual bool SupportsOptionB();  // false
    virtual bool HasOption();        // true
    virtual bool GetOptionFlag();
    virtual bool CanRenderGrayscale();                // GetColorModes holds 2
    virtual bool CanRotate();                         // true
    virtual bool SupportsOptionC();                   // false
    virtual std::vector<int32_t> GetColorModes();     // empty
    virtual std::vector<std::string> GetLookNames();  // empty
    virtual bool IsPurgeable();
    virtual void SetPurgeable(bool purgeable);
    virtual bool IsOpenRefused();
    virtual void SetOpenRefused(bool refused);
    virtual bool HasWhitePoint();
    virtual bool HasLastValue();
    virtual bool IsClickBalanceAvailable();   // false
    virtual bool IsCustomBalanceAvailable();  // false
    // Subsample factor to the rectangle of that resolution.
    virtual std::map<int32_t, PTRect> GetResolutions();  // empty
    virtual int32_t GetKind();
    virtual int32_t GetOptionValue();  // 0
    virtual std::string GetColorSpaceName();
    // Nothing when the parameters give the same rendering; otherwise they become the own
    // parameters, the image is modified and listeners hear kind 1. Answers true.
    virtual bool SetProcessParam(const ImageProcessParam& param);
    virtual void Render(const ImageProcessParam& param, PixelArray* destination, bool useCrop, ProgressCB* progress,
                        int32_t subsample) = 0;
    virtual void RenderLevel2(const ImageProcessParam& param, PixelArray* destination) = 0;
    // The fifth argument is not read. Null.
    virtual ExportImagePtr CreateExportImage(int32_t format, ImageRendering* rendering, const FilePathSpec& target,
                                             PixelArray* output, void* unused);
    // Fills `layout` with 16-bit samples of `rect` (module form, null: the whole level).
    // Throws kPTNotSupported.
    virtual void GetImageRectangleFromCameraSDK(int32_t level, const ImageProcessParam& param, const QLNXRect* rect,
                                                int32_t rotation, PlaneLayout& layout, int32_t pixelType,
                                                int32_t subsample, ProgressAccumulator* accumulator);
    // Throws kPTNotSupported.
    virtual int32_t SetParmsInImageForLinearRendering(const ImageProcessParam& param);
    // Renders at level 0 (the image rectangle divided by the subsample factor, or the crop),
    // 1 (the reduced image) or 2 (the thumbnail) into the destination, whose size must be that
    // of the source as seen after rotation. Strips of 16-bit samples come from
    // GetImageRectangleFromCameraSDK, are sharpened when the module is loaded and the
    // parameters ask for it, and reach the destination through GetRenderTransform's
    // transforms. AfterRender runs and the rendering and purgeable flags are restored on every
    // way out. 1401 for a level, rotation or size the renderer cannot serve and 1727 for a
    // destination without a layout, both before anything is allocated; 1711 when the progress
    // listener asks to stop; the status of a failed EnsureOpen.
    virtual void RenderImageInternal(const ImageProcessParam& param, PixelArray* destination, bool useCrop,
                                     ProgressCB* progress, int32_t level);
    virtual void AfterRender();  // nothing
    // Turns the layout so that writing through it rotates by 90, 180 or 270 degrees (also -270,
    // -180 and -90); other angles change nothing.
    virtual void RotateLayout(PlaneLayout& layout, int32_t degrees);
    // As RotateLayout for a non-zero angle, keeping the steps.
    virtual void RotateLayoutPlanes(PlaneLayout& layout, int32_t degrees);
    // The pixel array's memory as planes; kind 0 (no layout) for a pixel type or sample size
    // that planes cannot describe.
    virtual void LayoutFromPixelArray(PixelArray& pixels, PlaneLayout& layout);
    // Converts 16-bit source samples into the destination through the transform; without one,
    // copies them with the shifts of the image's bits per sample. 1727 for unequal sizes or a
    // layout the copy cannot serve.
    virtual void ApplyTransform(const OrxRef<ColorTransform>& transform, const PlaneLayout& source,
                                const PlaneLayout& destination);
    virtual void ToColorLibraryLayout(const PlaneLayout& layout, ColorPixelLayout& colorLayout);
    virtual PTRect GetRotatedImageRect();      // empty
    virtual PTRect GetImageRect();             // empty
    virtual PTRect GetRotatedThumbnailRect();  // empty
    virtual PTRect GetThumbnailRect();         // empty
    virtual int32_t GetChannelCount();         // 0
    virtual int32_t GetBytesPerSample();       // 0
    // False for a path already attached; else appends it and listeners hear kind 2.
    virtual bool AddSound(const FilePathSpec& path);
    // Removes the first equal path (kind 2); throws 1301 when none is attached.
    virtual bool RemoveSound(const FilePathSpec& path);
    // Null and listeners already registered are ignored.
    virtual void AddImageChangeCB(ImageChangeCB* listener);
    // Null is ignored; a listener that is not registered throws 1300.
    virtual void RemoveImageChangeCB(ImageChangeCB* listener);
    // Calls a copy of the listener list in order, skipping listeners removed meanwhile.
    virtual void NotifyImageChange(ImageChangeKind kind);
    // Throws 1302 while opening is refused; else open, open time now, one more image in use.
    virtual int32_t Open();
    virtual void Close();
    // Renames the file within its folder; listeners hear kind 5.
    virtual void Rename(const std::string& newName);
    // A different value marks the image modified and listeners hear kind 4. Answers false.
    virtual bool SetMarkFlag(bool mark);
    virtual Triple16 CalculateClickBalance(int32_t x, int32_t y);  // 0, 0, 0
    virtual std::string GetCameraSettingsText();
    virtual std::string BuildInfoText();
    virtual std::string BuildSizeText();
    // Megabytes of the file (unit 1048576); 0 while the size cannot be read.
    virtual void GetFileSizeMB(float& value, int32_t& unit);
    // Megapixels of GetImageRect (unit 1000000).
    virtual void GetMegapixels(float& value, int32_t& unit);
    virtual std::string GetImprintText();
    virtual std::string GetComment();                     // ""
    virtual int32_t GetMaxCommentLength();                // 0
    virtual void SetComment(const std::string& comment);  // nothing
    // 0 on success.
    virtual int32_t MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) = 0;
    virtual void SetOptionValue(int32_t value);  // nothing
    // 0 when the parameters are acceptable, else a reason.
    virtual int32_t ValidateProcessParam(const ImageProcessParam& param) = 0;
    virtual bool CheckColorMode(const ImageProcessParam& param, int32_t mode);
    // 0, or the first complaint: 28/29, 30/31, 32/33 a level below/above the limits,
    // 27 not ascending, 26 closer than the level gap.
    virtual int32_t CheckLevels(float first, float second, float third);
    virtual void ReloadAttributes();  // nothing
    virtual bool EnsureAttributesLoaded() = 0;
    virtual void WriteAllMetaDataToFile();  // nothing
    // False for a record equal to the held one; else copies it and marks the image modified.
    virtual bool SetIPTCRecord(const IPTCNAARecord2& record);
    virtual void OnExportStripRendered() = 0;
    virtual void WriteWhiteBalanceFile(const FilePathSpec& target);  // nothing
    virtual bool GetWhiteBalanceSource(int32_t& source);             // 0, false
    virtual std::string GetSerialNumber();
    virtual float GetScale();
    // The preview scale for an image of this size.
    virtual void ComputeScale(int32_t width, int32_t height);
    virtual bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                                   int32_t& quality) = 0;
    virtual std::vector<int32_t> GetOutputIntents();  // empty
    virtual bool SupportsOptionD() = 0;
    virtual bool TestResolutions();
    virtual bool IsRendering();
    // The colour engine's profile of the colour-space name.
    virtual void GetColorSpaceProfile(OrxRef<ColorProfile>& profile);
    virtual OrxRef<ColorTransform> GetRenderTransform(const ImageProcessParam& param, int32_t tag,
                                                      int32_t purpose);  // null
    // Kind 0, 1 and 3 the first, second and fourth sharpening triple; any other the third.
    virtual void GetSettingTriple(int32_t kind, Triple32& triple);
    virtual bool IsBalanceTypeAvailable(int32_t type);                       // false
    virtual int32_t StepFromPercent(int32_t settingValue, int32_t percent);  // the percentage
    virtual int32_t PercentFromStep(int32_t settingValue, int32_t step);     // the step
    virtual bool HasSeveralExposureEntries();                                // false
    virtual bool HasAuxFlag();                                               // true
    virtual bool PrepareJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                                       int32_t& quality) = 0;
    // 0 when the image is open (or now opened).
    virtual int32_t EnsureOpen() = 0;
    virtual void WriteProcessParamsToFile();  // nothing
    virtual void SetCameraSettings();         // nothing
    // The lines of labels 8, 14, 12 and 13; answers how many went.
    virtual int32_t RemoveSettingsLines(std::string& text);
    // Erases from the key's first occurrence through the next line feed; an empty key, a key
    // not found or one without a line feed after it erase nothing.
    virtual bool RemoveLineContaining(std::string& text, const std::string& key);
    // The "Width" and "Height" lines; answers how many went.
    virtual int32_t RemoveSizeLines(std::string& text);
    // The rights text as dataset 2:116 when the record has none.
    virtual void AddRightsTextToIPTC();
    virtual void SetRendering(bool rendering);

    // --- not in the table ------------------------------------------------------------------
    // The process-wide sharpening and scaling modules, opened when the image pool starts and
    // closed when it ends. Their bodies belong to the module bindings of the camera images.
    // OpenSharpenLibrary throws a module status as an int and any other failure as 2600;
    // CloseSharpenLibrary throws 1700 when the module refuses to end or unload.
    static void OpenSharpenLibrary();
    static void CloseSharpenLibrary();
    // OpenScaleModule throws a load status as PTErrorCodes, any other failure as 2801.
    static void OpenScaleModule();
    static void CloseScaleModule();

    // 3 for a colour image, else 1.
    int32_t GetPreviewChannelCount() { return IsColor() ? 3 : 1; }
    // The fixed look profile's name for a look code, by the colour-image flag; the product
    // look's name when that profile was not loaded.
    std::string GetLookNameForCode(int32_t code) const;
    // A triple of sharpening values A 0..20, B 0..100, C 0..255; otherwise the fallback.
    static Triple32 ValidateSettingTriple(const Triple32& triple, const Triple32& fallback);
    // Where the pool files the image's centre (of its rotated rectangle).
    void SetCentre(int32_t x, int32_t y) {
        centreX_ = x;
        centreY_ = y;
    }
    int32_t GetCentreX() const { return centreX_; }
    int32_t GetCentreY() const { return centreY_; }

protected:
    // The members below are shared with the concrete image classes, which fill most of them
    // from their files.
    ImageProcessParam param_;
    std::vector<ImageChangeCB*> listeners_;
    std::vector<FilePathSpec> sounds_;
    bool markFlag_ = false;
    bool open_ = false;
    FilePathSpec path_;
    FilePathSpec previousPath_;
    int32_t openTime_ = 0;
    int32_t captureTime_ = 0;  // 0: unknown
    IPTCNAARecord2 iptcRecord_;
    bool iptcChanged_ = false;
    bool modified_ = false;
    bool colorImage_ = true;
    bool purgeable_ = true;
    bool openRefused_ = false;
    bool temperatureBody_ = false;  // the camera reports a colour temperature: a white point can be set
    bool hasLastValue_ = false;
    int32_t lastValueLow_ = 0;
    int32_t lastValueHigh_ = 99;
    bool lightingTriplesRead_ = false;
    Triple16 lightingTripleRange_{};
    // Initialising parameters; the camera's look was read; unused; handed to the sharpening filter.
    std::array<bool, 4> flags_{};
    std::string cameraSettingsText_;
    std::string titleText_;
    std::string imprintText_;
    std::string rightsText_;
    std::string cameraModel_;
    std::string make_;
    std::string firmwareVersion_;
    std::string dateText_ = "1990:01:01:00:00:00";
    bool unusedFlag_ = false;
    std::string serialNumber_;
    int32_t imageNumber_ = -1;
    bool autoRealSettingInRange_ = false;
    int32_t kind_ = 4;
    std::string colorSpaceName_;
    int32_t bitsPerSample_ = 0;
    std::array<Triple32, 4> sharpenTriples_{};
    uint32_t fileSize_ = 0;  // 0: not known yet
    PTRect reducedRect_;
    PTRect imageRect_;
    PTRect thumbnailRect_;
    float scale_ = 1.0f;
    PTRect fileCrop_;
    int32_t stripRows_ = 512;
    int32_t subsample_ = 0;
    int32_t fileValue_ = 0;
    std::string ownLookName_;
    // The look profile in the render chain, and the one read from and written to the file.
    std::array<OrxRef<ColorProfile>, 2> ownLookProfiles_;
    std::string toneCurveProfileName_;
    OrxRef<ColorTransform> cachedTransform_;
    ImageProcessParam cachedParam_;
    int32_t cachedTag_ = -1;
    int32_t cachedPurpose_ = 0;
    int32_t centreX_ = 0;
    int32_t centreY_ = 0;
    bool levelsOffered_ = false;
    int32_t levelValue_ = 0;
    Triple32 levelLimits_{};
    std::array<float, 3> captureLevels_{};
    float levelGap_ = 0.0f;
    bool rendering_ = false;

private:
    friend class StripRender;
    void CloseInBase();
    // Counted by the pool as in use (ImagePool::BeginUse) and not yet handed back.
    bool countedInPool_ = false;
    bool IsListening(const ImageChangeCB* listener) const;
    void CallListener(ImageChangeCB* listener, ImageChangeKind kind);
    std::string DateAndTimeLines() const;
};

}  // namespace PictavelCore
