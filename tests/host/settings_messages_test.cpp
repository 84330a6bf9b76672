// Settings lookups (defaults, overrides, the settings file) and the message output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host_services.h"
#include "message_capture.h"
#include "vireohost.h"

namespace {

const std::string kBundled = VIREO_BUNDLED_DATA_DIR;

std::string registry(const char* key) {
    char buffer[512] = "junk";
    ZAKRegGetInstallDir(key, buffer, sizeof buffer);
    return buffer;
}

std::string profile(const char* section, const char* key, const char* def = "") {
    char buffer[512] = "junk";
    GetProfileStringA(section, key, def, buffer, sizeof buffer);
    return buffer;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("VIREO_HOST_SETTINGS");
        if (old) saved_ = old;
        had_ = old != nullptr;
        // One file per process: test runs of other build trees share TempDir.
        file_ = ::testing::TempDir() + "vireo_host_settings_test_" + std::to_string(getpid()) + ".toml";
        // Point at a file that does not exist, so no user's settings take part.
        setenv("VIREO_HOST_SETTINGS", (file_ + ".absent").c_str(), 1);
        vh_settings_reload();
    }
    void TearDown() override {
        if (had_)
            setenv("VIREO_HOST_SETTINGS", saved_.c_str(), 1);
        else
            unsetenv("VIREO_HOST_SETTINGS");
        std::remove(file_.c_str());
        vh_settings_reload();
    }
    void write_settings(const std::string& text) {
        std::ofstream(file_) << text;
        setenv("VIREO_HOST_SETTINGS", file_.c_str(), 1);
        vh_settings_reload();
    }
    std::string file_;

private:
    std::string saved_;
    bool had_ = false;
};

TEST_F(Settings, DefaultsFindTheBundledDataSet) {
    EXPECT_EQ(registry("SystemCacheDir"), kBundled + "/size");
    EXPECT_EQ(profile("Tolvenmark", "PlumbDir"), kBundled);
    EXPECT_EQ(profile("tolvenmark", "PLUMBDIR"), kBundled);  // sections and keys ignore case
    EXPECT_EQ(registry("NoSuchKey"), "");
    EXPECT_EQ(profile("Tolvenmark", "NoSuchKey", "fallback"), "fallback");
    EXPECT_EQ(profile("Tolvenmark", "NoSuchKey", nullptr), "");
    char dir[512];
    ASSERT_TRUE(vh_bundled_data_dir(dir, sizeof dir));
    EXPECT_EQ(std::string(dir), kBundled);
}

TEST_F(Settings, OverridesThenFileThenDefaults) {
    write_settings("[Registry]\nSystemCacheDir = '/srv/pxprop'\n[Tolvenmark]\nPlumbDir = '/srv/plumb'\n");
    EXPECT_EQ(registry("SystemCacheDir"), "/srv/pxprop");
    EXPECT_EQ(profile("Tolvenmark", "PlumbDir"), "/srv/plumb");

    ASSERT_TRUE(vh_settings_set("Tolvenmark", "PlumbDir", "/override"));
    ASSERT_TRUE(vh_settings_set("Registry", "Other", "/other"));
    EXPECT_EQ(profile("Tolvenmark", "PlumbDir"), "/override");
    EXPECT_EQ(registry("Other"), "/other");
    ASSERT_TRUE(vh_settings_set("Tolvenmark", "PlumbDir", nullptr));  // removes the override
    EXPECT_EQ(profile("Tolvenmark", "PlumbDir"), "/srv/plumb");

    vh_settings_set("Registry", "Other", "/other");
    vh_settings_reload();  // drops overrides
    EXPECT_EQ(registry("Other"), "");
    EXPECT_FALSE(vh_settings_set(nullptr, "x", "y"));
}

TEST_F(Settings, CopiesNeverOverflowAndNeverCut) {
    vh_settings_set("Tolvenmark", "PlumbDir", "/a/long/directory");
    char small[8];
    EXPECT_EQ(GetProfileStringA("Tolvenmark", "PlumbDir", "", small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    char exact[18];
    EXPECT_EQ(GetProfileStringA("Tolvenmark", "PlumbDir", "", exact, sizeof exact), 17u);
    EXPECT_STREQ(exact, "/a/long/directory");

    vh_settings_set("Registry", "SystemCacheDir", "/a/long/directory");
    EXPECT_FALSE(ZAKRegGetInstallDir("SystemCacheDir", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(ZAKRegGetInstallDir("SystemCacheDir", exact, sizeof exact));
    EXPECT_FALSE(ZAKRegGetInstallDir("SystemCacheDir", nullptr, 10));
    EXPECT_FALSE(ZAKRegGetInstallDir(nullptr, small, sizeof small));
    EXPECT_EQ(GetProfileStringA(nullptr, nullptr, nullptr, small, sizeof small), 0u);
}

TEST_F(Settings, MalformedFileIsReportedAndDefaultsStand) {
    MessageCapture capture;
    write_settings("[Registry\nSystemCacheDir = 1\n");
    EXPECT_EQ(registry("SystemCacheDir"), kBundled + "/size");
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find(file_ + ":1:"), std::string::npos) << capture.messages()[0];
}

TEST(Messages, SinkReceivesEachFormattedMessage) {
    {
        MessageCapture capture;
        EXPECT_EQ(m_printf("cubic: %d roots, %.2f", 3, 1.5), 20);
        const std::string long_text(5000, 'x');
        m_printf("%s", long_text.c_str());  // cut, not overflowed
        EXPECT_EQ(m_printf(nullptr), 0);
        ASSERT_EQ(capture.messages().size(), 2u);
        EXPECT_EQ(capture.messages()[0], "cubic: 3 roots, 1.50");
        EXPECT_LT(capture.messages()[1].size(), long_text.size());
    }
    testing::internal::CaptureStderr();
    m_printf("to stderr %s", "now");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr now\n");
}

}  // namespace
