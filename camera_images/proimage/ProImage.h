#pragma once
// The camera raw image of the IEEE-1394 camera families and of the files an image-reader
// plug-in can read. Its file is never parsed here: pixels and metadata travel only through the
// numbered attributes and image calls of a camera-driver plug-in (qlnx_abi.h), bound as a
// BBPlugIn.
//
// The three driver plug-ins are opened once per process by the ImagePool (through
// RegisterCameraImageModules) and shared by every image of their kind. Everything runs on the
// user-interface thread except the second half of a render split over two processors, which a
// helper thread fetches through its own plug-in session on the same file.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BBPlugIn.h"
#include "foundation/FilePathSpec.h"
#include "foundation/Message.h"
#include "foundation/OrxRef.h"
#include "foundation/Thread.h"
#include "foundation/include/qlnx_abi.h"
#include "camera_images/proimage/PlugInAttributes.h"
#include "imaging/Image.h"
#include "platform/FileHandle.h"

namespace PictavelCore {

class ProImageFileSession;
class ProgressAccumulator;

class ProImage : public Image {
public:
    // Driver kinds.
    static constexpr int32_t kGen3Body = 0;
    static constexpr int32_t kOmniBack = 1;
    static constexpr int32_t kGen4Body = 2;

    // An image file of a camera of driver kind 0, 1 or 2, read through that kind's shared
    // driver (the one opened by OpenGen3BodyDriver and its siblings; none for another kind).
    // Opening opens the file itself. This is how a capture's file is opened to write changed
    // processing parameters back.
    ProImage(const FilePathSpec& path, int32_t driverKind);
    // A file that a plug-in already holds open: the image reads through the given plug-in,
    // session and IO reference, and owns that IO reference from now on (it frees it when it
    // closes, and the caller must not). A capture passes an empty path; such an image cannot be
    // opened again once closed. Plug-in images never split their renders.
    ProImage(const FilePathSpec& path, const OrxRef<BBPlugIn>& plugin, QLNXRef session, QLNXRef ioRef);
    // Closes the image when it is open; never throws.
    ~ProImage() override;

    // --- the class-wide driver plug-ins -------------------------------------------------
    // Each throws OrxErrp: 1700 when the module cannot be loaded or bound, or initialisation
    // answers other than 0, 101 or 108; 1733 for 101. A slot that failed keeps its plug-in
    // and no session.
    static void OpenGen3BodyDriver();
    static void OpenOmniBackDriver();
    static void OpenGen4BodyDriver();
    // 1700 when the plug-in would not terminate its session (the slot keeps both). A driver
    // never opened is left alone.
    static void CloseGen3BodyDriver();
    static void CloseOmniBackDriver();
    static void CloseGen4BodyDriver();
    // The reader plug-ins of <program folder>/PlugIns, replacing the earlier list; nothing
    // changes when the folder does not exist.
    static void LoadPlugInsFolder();
    static bool GetPlugInsFolder(FilePathSpec& folder);
    static std::vector<OrxRef<BBPlugIn>> GetPlugIns();
    // The shared plug-in and session of a driver kind (null and 0 when not open).
    static OrxRef<BBPlugIn> GetDriver(int32_t driverKind);
    static QLNXRef GetDriverSession(int32_t driverKind);

    // --- opening and closing ----------------------------------------------------------------
    // 0, or 1701 for every failure (nothing thrown; the image stays closed and holds no
    // plug-in reference then).
    int32_t Open() override;
    // Frees the plug-in references and the file; 1803 (thrown after everything is let go)
    // when the file would not close.
    void Close() override;
    int32_t EnsureOpen() override;
    bool EnsureAttributesLoaded() override;

    // --- rendering --------------------------------------------------------------------------
    std::map<int32_t, PTRect> GetResolutions() override;
    void Render(const ImageProcessParam& param, PixelArray* destination, bool useCrop, ProgressCB* progress,
                int32_t subsample) override;
    void RenderLevel2(const ImageProcessParam& param, PixelArray* destination) override;
    void AfterRender() override;
    void GetImageRectangleFromCameraSDK(int32_t level, const ImageProcessParam& param, const QLNXRect* rect,
                                        int32_t rotation, PlaneLayout& layout, int32_t pixelType, int32_t subsample,
                                        ProgressAccumulator* accumulator) override;
    int32_t SetParmsInImageForLinearRendering(const ImageProcessParam& param) override;
    PTRect GetRotatedImageRect() override;
    PTRect GetImageRect() override;
    PTRect GetRotatedThumbnailRect() override;
    PTRect GetThumbnailRect() override;
    int32_t GetChannelCount() override;
    int32_t GetBytesPerSample() override;
    ExportImagePtr CreateExportImage(int32_t format, ImageRendering* rendering, const FilePathSpec& target,
                                     PixelArray* output, void* unused) override;
    void OnExportStripRendered() override;

    // --- metadata ---------------------------------------------------------------------------
    int32_t GetCaptureTime() override;
    std::string GetComment() override;
    int32_t GetMaxCommentLength() override;
    void SetComment(const std::string& comment) override;
    bool AddSound(const FilePathSpec& path) override;
    bool RemoveSound(const FilePathSpec& path) override;
    void WriteAllMetaDataToFile() override;
    void WriteProcessParamsToFile() override;
    // A sound file belongs to the image when it lies in the image's folder and characters 1-2
    // and 4-7 of its name equal those of the camera file name (ignoring case).
    virtual bool BelongsToImage(const FilePathSpec& path);
    void StoreProfileInAttribute(const OrxRef<ColorProfile>& profile, int32_t id);
    OrxRef<ColorSpaceDesc> GetProfileFromAttribute(int32_t id);

    // --- parameter views, mappings and capabilities ----------------------------------------
    ImageProcessParam GetCameraProcessParam() override;
    ImageProcessParam GetAutoProcessParam() override;
    ImageProcessParam GetCustomProcessParam() override;
    int32_t MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) override;
    int32_t ValidateProcessParam(const ImageProcessParam& param) override;
    bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                           int32_t& quality) override;
    bool PrepareJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                               int32_t& quality) override;
    bool SupportsOptionD() override;
    bool IsColor() override;
    bool CanSharpen() override;
    bool HasRealSetting() override;
    bool SupportsLightingFour() override;
    bool SupportsOptionA() override;
    bool SupportsOptionB() override;
    bool SupportsOptionC() override;
    bool IsBalanceTypeAvailable(int32_t type) override;
    void GetWhitePointRange(int16_t type, uint16_t& low, uint16_t& value, uint16_t& high) override;
    bool HasAuxFlag() override;
    virtual bool IsColorImage();

    static int32_t LightingFromAttribute(int32_t value);
    int32_t SettingToAttribute(int32_t settingValue) const;
    int32_t QuantizePercentB(const ImageProcessParam& param);
    Triple16 GetBalanceTriple(const ImageProcessParam& param) const;

    // A message of the split render: runs one half on the render helper.
    class GetImageRectMsg : public Message {
    public:
        GetImageRectMsg(ProImageFileSession* session, int32_t level, const QLNXRect& rect,
                        const QLNXPlaneLayout& layout);
        int32_t Process() override;

    private:
        ProImageFileSession* session_;
        QLNXRect rect_;
        QLNXPlaneLayout layout_;
        int32_t level_;
    };

    // For tests: the plug-in references the image holds.
    QLNXRef GetImageRef() const { return imageRef_; }
    QLNXRef GetIORef() const { return ioRef_; }
    bool HasRenderHelper() const { return static_cast<bool>(renderHelper_); }
    bool IsOpenForWriting() const { return openedForWriting_; }

protected:
    // Reads the metadata at the first successful open; throws 1701 for a required attribute
    // the plug-in does not deliver.
    void LoadAttributes();

    struct WhitePointRange {
        uint16_t low = 0;
        uint16_t value = 0;
        uint16_t high = 0;
    };

private:
    void SetDefaults();
    void FreePlugInReferences();
    bool OpenFile();
    void OpenOrThrow();
    void ReadDate();
    void ReadGeometry();
    void ReadIdentity();
    void ReadTemperatureAndLastValues();
    void ReadTextMetadata();
    void ReadFileValue();
    void ReadLevels();
    void StartSplitRender(const ImageProcessParam& param);
    QLNXStatus FetchSplit(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout& layout,
                          ProgressAccumulator* accumulator);
    QLNXRect WholeLevel(int32_t level);
    void WriteBack(int32_t id, int32_t type, int32_t count, const void* value);
    void WriteCommentIfChanged();
    void WriteLookProfile();
    PlugInAttributes Attributes() const;
    const Triple16& StoredBalance(int32_t which) const;

    OrxRef<BBPlugIn> plugin_;
    QLNXRef session_ = 0;
    QLNXRef ioRef_ = 0;
    QLNXRef imageRef_ = 0;
    platform::FileHandle file_;
    std::string cameraFileName_;
    bool attributesLoaded_ = false;
    bool reducedImagePresent_ = false;
    float exposureMin_ = -1.0f;
    float exposureMax_ = 1.0f;
    std::array<WhitePointRange, 7> whitePointRanges_{};
    std::array<Triple16, 2> cameraTemperature_{};
    int32_t atCaptureLastValue_ = -1;
    int32_t autoLastValue_ = -1;
    int32_t value1811_ = 0;
    int32_t autoBalanceAvailable_ = 0;
    ImageProcessParam atCaptureParam_;
    ImageProcessParam autoParam_;
    ImageProcessParam customParam_;
    // Lighting 0, lighting 2, lighting 1, lighting 3, custom, automatic.
    std::array<Triple16, 6> storedBalances_{};
    Triple16 cameraBalance_{};
    int32_t driverKind_ = -1;
    int32_t modelFamilyCode_ = 0xFFFF;
    std::string comment_;
    bool lightSourceAttributePresent_ = false;
    bool settingAttributePresent_ = false;
    bool settingValues56Offered_ = false;
    bool settingValue0Offered_ = false;
    bool settingValue7Offered_ = false;
    bool atCaptureRotationRead_ = false;
    bool atCaptureCropRead_ = false;
    bool writeAccessWanted_ = false;
    bool openedForWriting_ = false;
    bool auxFlag_ = false;
    std::unique_ptr<ProImageFileSession> splitSession_;
    OrxRef<Thread> renderHelper_;
    bool pluginImage_ = false;
    std::vector<int32_t> balanceModes_;
    std::vector<int32_t> lightings_;
    std::vector<int32_t> settingValues_;
    std::vector<int32_t> percentBValues_;
    std::vector<int32_t> percentBAltValues_;
    std::vector<int32_t> percentCValues_;
};

}  // namespace PictavelCore
