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

#include "camera_images/proimage/PlugInAttributes.h"
#include "foundation/BBPlugIn.h"
#include "foundation/FilePathSpec.h"
#include "foundation/Message.h"
#include "foundation/OrxRef.h"
#include "foundation/Thread.h"
#include "foundation/include/qlnx_abi.h"
#include "imaging/Image.h"
#include "imaging/ProfileChainEntry.h"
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
    // plug-in reference then); GetOpenFailure says why.
    int32_t Open() override;
    // Why the last Open failed, in words ("" after a successful one).
    const std::string& GetOpenFailure() const { return openFailure_; }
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

    // --- parameter sets --------------------------------------------------------------------
    // Turns the camera's settings into the own, at-capture, automatic and custom sets, the
    // value lists and the white-point ranges. Throws 1701 (with the origin of the step) for a
    // required attribute the plug-in does not deliver, and for a model it does not know.
    void ReloadAttributes() override;
    // Copies of the own set with the members of the at-capture, automatic or custom set.
    ImageProcessParam GetCameraProcessParam() override;
    ImageProcessParam GetAutoProcessParam() override;
    ImageProcessParam GetCustomProcessParam() override;
    // An unchanged rendering changes nothing; otherwise the set becomes the own one, its lighting
    // used (a preset lighting) becomes its lighting choice, and listeners hear kind 1.
    bool SetProcessParam(const ImageProcessParam& param) override;
    // 0, or the first reason the image cannot render the set; never throws.
    int32_t ValidateProcessParam(const ImageProcessParam& param) override;
    // Maps a rectangle of the image turned by `toAngle` through a turn of `fromAngle`; 12 for an
    // angle that is not whole, 13 for one that is not a right angle, 14 for a rectangle that
    // does not lie in the turned image (or whose right or bottom edge comes before its left or
    // top edge).
    int32_t MapRectForRotation(const PTRect& in, float fromAngle, PTRect& out, float toAngle) override;
    // The camera balance triple `t` decides the balance mode of `p` (a temperature-based body
    // asks its stored mode); `keep` keeps the lighting of a matched preset.
    void DetermineBalanceMode(const Triple16& t, ImageProcessParam& p, bool keep);
    // Each level rounded to one decimal; a reference level that rounds to the same value takes
    // its place (the last of them when several do).
    static std::array<float, 3> MatchedLevels(const std::array<float, 3>& levels,
                                              const std::array<float, 3>& references);
    // The white point of `p` held in the range of its balance type; the stored white point.
    virtual uint16_t ClampWhitePoint(ImageProcessParam& p);

    // --- lists, ranges and capabilities ----------------------------------------------------
    std::vector<int32_t> GetSettingValues() override;
    std::vector<int32_t> GetPercentBValues() override;
    std::vector<int32_t> GetPercentBAltValues() override;
    std::vector<int32_t> GetPercentCValues() override;
    std::vector<int32_t> GetAvailableLightings() override;
    std::vector<int32_t> GetBalanceModes() override;
    std::vector<int32_t> GetColorModes() override;
    std::vector<std::string> GetLookNames() override;
    std::vector<int32_t> GetOutputIntents() override;
    void GetPercentARange(int32_t& low, int32_t& high) override;
    void GetPercentBSteps(int32_t settingValue, int32_t& first, int32_t& last) override;
    void GetExposureRange(float& low, float& high) override;
    void GetLastValueRange(int32_t& low, int32_t& high) override;
    bool HasSeveralExposureEntries() override;
    int32_t StepFromPercent(int32_t settingValue, int32_t percent) override;
    int32_t PercentFromStep(int32_t settingValue, int32_t step) override;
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

    // --- mappings between parameter values and attribute values ------------------------------
    static int32_t LightingFromAttribute(int32_t value);
    int32_t SettingFromAttribute(int32_t value) const;
    int32_t SettingToAttribute(int32_t settingValue) const;
    // A setting value the body does not offer gives way to the body's own default.
    virtual int32_t FixSettingValue(int32_t value);
    int32_t QuantizePercentB(const ImageProcessParam& param);
    Triple16 GetBalanceTriple(const ImageProcessParam& param) const;
    // Balance mode 0..3 names a preset whose triple the camera filled in.
    bool IsPresetBalanceUsable(const ImageProcessParam& param) const;

    // --- profiles and the colour chain ------------------------------------------------------
    // 1401 for a model or lighting the light sources do not cover, an empty look, an output
    // other than 0.
    std::string GetLightingProfileID(int32_t lighting) override;
    std::string GetLookProfileID(const std::string& look) override;
    std::string GetOutputProfileID(int32_t output) override;
    // Null for linear rendering (colour mode 1); otherwise the colour engine's transform of
    // BuildRenderChain, kept until the parameters that shape the chain, the tag or the purpose
    // change.
    OrxRef<ColorTransform> GetRenderTransform(const ImageProcessParam& param, int32_t tag, int32_t purpose) override;
    // The profiles a render of purpose 1 (the whole chain), 2 (to Lab, before sharpening) or 3
    // (from Lab to the output) passes through, in order.
    std::vector<ProfileChainEntry> BuildRenderChain(const ImageProcessParam& param, int32_t purpose);

    // --- camera texts, click balance and camera files -------------------------------------
    void SetCameraSettings() override;
    // The balance that makes a 16 x 16 box around (x, y) of the displayed image neutral.
    Triple16 CalculateClickBalance(int32_t x, int32_t y) override;
    // A sampled temperature to the nearest 100 K (a half rounds up), held in low..high.
    static uint16_t RoundClickTemperature(int64_t kelvin, uint16_t low, uint16_t high);
    bool ComputeExposureTableFromLevels(const std::array<float, 3>& levels, int32_t entries, void* table) override;
    void WriteWhiteBalanceFile(const FilePathSpec& target) override;
    bool GetWhiteBalanceSource(int32_t& source) override;
    bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                           int32_t& quality) override;
    bool PrepareJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t qualityKind, QuantTable& table,
                               int32_t& quality) override;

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
    // The stored balance triples: the presets of lightings 0 to 3, then the custom and the
    // automatic triple.
    static constexpr int32_t kCustomTriple = 4;
    static constexpr int32_t kAutomaticTriple = 5;
    const Triple16& StoredBalance(int32_t which) const;
    Triple16& StoredBalance(int32_t which);
    // A rotation as whole degrees, 0 for one no 32-bit integer holds.
    static int32_t WholeDegrees(float rotation);
    // The steps of ReloadAttributes.
    void ClearListsAndFlags();
    void InitializeConstantAttributes();
    void ReadSettingValues();
    void ReadOfferedLists();
    void ReadPercentageLists();
    void ReadBalancePresets();
    void ReadOwnSettings();
    void InitializeLookParameters();
    void TakeLookProfile(const OrxRef<ColorProfile>& profile);
    void InitializeCustomProcessParameters();
    void InitializeAutoProcessParameters();
    void InitializeAtCaptureProcessParameters();
    void InitializeCurrentProcessParameters();
    void ReadCurrentLevels();
    void MatchCameraBalance(const Triple16& t, ImageProcessParam& p, bool keep);
    // The checks of ValidateProcessParam, in its order; each throws the code of the first
    // reason it finds.
    void CheckBalanceOf(const ImageProcessParam& p);
    void CheckSettingsOf(const ImageProcessParam& p);
    void CheckLookOf(const ImageProcessParam& p);
    // The look the camera was set to (1954), by its code; notes whether it was read.
    std::string GetCaptureLookName();
    // The plug-in's answer for a box, as the click balance's error.
    static void ThrowForSampleStatus(QLNXStatus status);
    Triple16 SampleClickBalance(const QLNXRect& box);
    Triple16 SampleClickTemperature(const QLNXRect& box);
    // The balance mode the body stored (1857, else 1840); -1 when it stored none.
    int32_t ReadStoredBalanceMode();

    OrxRef<BBPlugIn> plugin_;
    QLNXRef session_ = 0;
    QLNXRef ioRef_ = 0;
    QLNXRef imageRef_ = 0;
    Platform::FileHandle file_;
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
    std::string openFailure_;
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
