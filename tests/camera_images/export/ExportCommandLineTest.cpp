// The command line of tethrix-export, read in process: every option's values and range, the
// output name's extension, the combinations that cannot work, and the help.
#include <gtest/gtest.h>

#include "camera_images/proimage/ProImage.h"
#include "tools/tethrix-export/ExportCommandLine.h"

using namespace PictavelCore;

namespace {

using Outcome = ExportCommandLine::Outcome;

Outcome Parse(const std::vector<std::string>& arguments, ExportToolOptions& options, std::string& why) {
    return ExportCommandLine::Parse(arguments, options, why);
}

TEST(ExportCommandLine, WrongUsageIsNamed) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"--quality", "abc", "in", "a.jpg"}, "--quality takes 0, 1 or 2, not \"abc\""},
        {{"--quality", "3", "in", "a.jpg"}, "--quality takes 0, 1 or 2"},
        {{"--resolution", "300dpi", "in", "a.tif"}, "--resolution takes a whole number"},
        {{"--resolution", "50000000", "in", "a.tif"}, "from 1 to 65535"},
        {{"--resolution", "-5", "in", "a.tif"}, "--resolution takes"},
        {{"--resolution", "+5", "in", "a.tif"}, "--resolution takes"},
        {{"--resolution", " 5", "in", "a.tif"}, "--resolution takes"},
        {{"--resolution", "0", "in", "a.tif"}, "--resolution takes"},
        {{"--colour-mode", "9", "in", "a.tif"}, "--colour-mode takes 0"},
        {{"--colour-mode", "3", "in", "a.tif"}, "--colour-mode takes 0"},
        {{"--colour-mode", "0", "in", "a.tif"}, "name it with --profile"},
        {{"--colour-mode", "2", "in", "a.jpg"}, "name it with --profile"},
        {{"--profile", "A", "--profile-file", "b.icc", "in", "a.tif"}, "not both"},
        {{"in", "a.png"}, "OUT must end in .tif, .tiff, .jpg or .jpeg"},
        {{"in", "tif"}, "OUT must end in"},
        {{"in", "dir.jpg/a"}, "OUT must end in"},
        {{"--format", "jpeg", "in", "a.tif"}, "does not match"},
        {{"--format", "png", "in", "a.tif"}, "--format takes tiff or jpeg"},
        {{"--bits", "16", "in", "a.jpg"}, "--bits 16 is for TIFF"},
        {{"--bits", "12", "in", "a.tif"}, "--bits takes 8 or 16"},
        {{"--quality", "1", "in", "a.TIF"}, "--quality is for JPEG"},
        {{"--scale", "pad:0x500", "in", "a.tif"}, "--scale takes"},
        {{"--scale", "fit:500x18001", "in", "a.tif"}, "--scale takes"},
        {{"--scale", "fill:500", "in", "a.tif"}, "--scale takes"},
        {{"--scale", "percent:0", "in", "a.tif"}, "--scale takes"},
        {{"--scale", "sideways", "in", "a.tif"}, "--scale takes"},
        {{"--unit", "mm", "in", "a.tif"}, "--unit takes inch or cm"},
        {{"--driver", "gen5", "in", "a.tif"}, "--driver takes gen3, gen4 or omniback"},
        {{"--rotate", "45", "in", "a.tif"}, "--rotate takes 0, 90, 180 or 270, not \"45\""},
        {{"--rotate", "-90", "in", "a.tif"}, "--rotate takes"},
        {{"--crop", "0,0,10", "in", "a.tif"}, "--crop takes LEFT,TOP,RIGHT,BOTTOM"},
        {{"--crop", "0,0,10,10,10", "in", "a.tif"}, "--crop takes"},
        {{"--crop", "0,-1,10,10", "in", "a.tif"}, "--crop takes"},
        {{"--crop", "10,0,9,10", "in", "a.tif"}, "RIGHT not below LEFT"},
        {{"--crop", "0,10,10,9", "in", "a.tif"}, "--crop takes"},
        {{"--crop", "0,0,10,1000001", "in", "a.tif"}, "from 0 to 1000000"},
        {{"--crop", "1000,0,1000,666", "in", "a.tif"}, "--crop 1000,0,1000,666 is one pixel wide; the writers cannot"},
        {{"--crop", "0,7,1000,7", "in", "a.jpg"}, "is one pixel high"},
        {{"--colour", "in", "a.tif"}, "unknown option --colour"},
        {{"in", "a.tif", "--resolution"}, "--resolution needs a value"},
        {{"in"}, "IN and OUT are needed"},
        {{"in", "a.tif", "b.tif"}, "IN and OUT are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ExportToolOptions options;
        std::string why;
        EXPECT_EQ(Parse(c.arguments, options, why), Outcome::kRefused);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

TEST(ExportCommandLine, EveryOptionIsTaken) {
    ExportToolOptions o;
    std::string why;
    ASSERT_EQ(
        Parse({"--driver", "omniback",    "--colour-mode", "0",        "--profile", "Talvo sRGB", "--no-embed",
               "--scale",  "pad:640x480", "--resolution",  "65535",    "--unit",    "cm",         "--quality",
               "2",        "--imprint",   "--progress",    "--rotate", "270",       "--crop",     "994,0,1000,666",
               "in.DCR",   "out.JPEG"},
              o, why),
        Outcome::kExport)
        << why;
    EXPECT_TRUE(o.jpeg);
    EXPECT_EQ(o.driver, ProImage::kOmniBack);
    EXPECT_EQ(o.colourMode, 0);
    EXPECT_EQ(o.profile, "Talvo sRGB");
    EXPECT_FALSE(o.embed);
    EXPECT_TRUE(o.settings.scaling);
    EXPECT_EQ(o.settings.scalingMode, ExportImage::kScaleToFitAndPad);
    EXPECT_EQ(o.settings.boxWidth, 640);
    EXPECT_EQ(o.settings.boxHeight, 480);
    EXPECT_EQ(o.settings.resolution, 65535);
    EXPECT_EQ(o.settings.resolutionUnit, 1);
    EXPECT_EQ(o.quality, 2);
    EXPECT_TRUE(o.imprint && o.progress);
    EXPECT_EQ(o.rotation, 270);
    EXPECT_TRUE(o.cropGiven);
    EXPECT_EQ(o.crop, PTRect(994, 0, 1000, 666));
    EXPECT_EQ(o.in, "in.DCR");
    EXPECT_EQ(o.out, "out.JPEG");

    ExportToolOptions d;
    ASSERT_EQ(Parse({"--bits", "16", "--scale", "percent:50", "in.DCR", "dir.x/out.tiff"}, d, why), Outcome::kExport)
        << why;
    EXPECT_FALSE(d.jpeg);
    EXPECT_EQ(d.driver, ProImage::kGen4Body) << "the default";
    EXPECT_EQ(d.bytesPerSample, 2);
    EXPECT_EQ(d.colourMode, 1);
    EXPECT_EQ(d.settings.percent, 50);
    EXPECT_EQ(d.settings.resolution, 300);
    EXPECT_TRUE(d.embed);
    EXPECT_EQ(d.rotation, -1) << "the picture's own";
    EXPECT_FALSE(d.cropGiven);
    EXPECT_EQ(Parse({"in", "out.tif", "-h"}, d, why), Outcome::kHelp);
}

TEST(ExportCommandLine, WholeNumbersOnly) {
    struct Case {
        const char* text;
        bool taken;
    };
    for (const Case& c :
         {Case{"1", true}, Case{"65535", true}, Case{"65536", false}, Case{"", false}, Case{"1e3", false},
          Case{"12 ", false}, Case{"0x10", false}, Case{"99999999999999999999", false}}) {
        int32_t value = -1;
        EXPECT_EQ(ExportCommandLine::ParseWhole(c.text, 1, 65535, value), c.taken) << c.text;
    }
}

}  // namespace
