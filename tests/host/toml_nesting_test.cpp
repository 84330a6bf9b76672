// TOML files nested deeper than the host reads are refused before parsing,
// by every reader and on any thread; ordinary files, and texts that only look
// deep (brackets and dots inside strings and comments), are not.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host_services.h"
#include "message_capture.h"
#include "vireohost.h"

namespace {

std::string repeated(const std::string& piece, int n, const std::string& separator = "")
{
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? separator : "") + piece;
    return out;
}

int nesting_refused_at(const std::string& text)
{
    unsigned line = 0;
    return vh_toml_too_deep(text.data(), text.size(), &line) ? static_cast<int>(line) : 0;
}

constexpr int kLimit = VH_TOML_MAX_NESTING;

struct DeepCase {
    const char* label;
    std::string text;
    int line;  // where it is refused; 0: accepted
};

}  // namespace

TEST(TomlNesting, DeepFilesAreRefusedAtTheLineWhereTheyGoTooDeep)
{
    const DeepCase cases[] = {
        {"header of 20,000 parts", "[" + repeated("a", 20000, ".") + "]\nx = 1\n", 1},
        {"dotted key of 20,000 parts", "# deep\n" + repeated("a", 20000, ".") + " = 1\n", 2},
        {"arrays in arrays", "x = " + repeated("[", 10000) + repeated("]", 10000) + "\n", 1},
        {"inline tables in inline tables", "x = " + repeated("{a = ", 10000) + "1" + repeated("}", 10000) + "\n", 1},
        {"header and key together", "[" + repeated("a", 20, ".") + "]\n" + repeated("b", 20, ".") + " = 1\n", 2},
        {"arrays of tables", "[[" + repeated("t", kLimit, ".") + "]]\n", 1},
        {"header at the limit", "[" + repeated("a", kLimit, ".") + "]\n", 0},
        {"header one past the limit", "\n[" + repeated("a", kLimit + 1, ".") + "]\n", 2},
        {"arrays at the limit", "x = " + repeated("[", kLimit - 1) + repeated("]", kLimit - 1) + "\n", 0},
        {"quoted key parts", "[" + repeated("'a'", 40, " . ") + "]\n", 1},
    };
    for (const DeepCase& c : cases) EXPECT_EQ(nesting_refused_at(c.text), c.line) << c.label;
}

TEST(TomlNesting, BracketsAndDotsInStringsAndCommentsAreNotNesting)
{
    const std::string deepLooking = repeated("[{a.", 200);
    const DeepCase cases[] = {
        {"basic string", "x = \"" + deepLooking + "\"\n", 0},
        {"basic string with escaped quotes", "x = \"\\\"" + deepLooking + "\\\"\"\n", 0},
        {"literal string", "x = '" + deepLooking + "'\n", 0},
        {"multi-line basic string", "x = \"\"\"\n" + deepLooking + "\n\"\"\"\"\"\ny = 1\n", 0},
        {"multi-line literal string", "x = '''\n" + deepLooking + "\n'''\n", 0},
        {"comment", "# " + deepLooking + "\nx = 1 # " + deepLooking + "\n", 0},
        {"quoted key", "[\"" + repeated("a", 200, ".") + "\"]\n\"" + repeated("b", 200, ".") + "\" = 1\n", 0},
        {"numbers with points", "x = [" + repeated("1.5", 500, ", ") + "]\ny = {value = 18.015, units = \"g/mol\"}\n",
         0},
        {"arrays over many lines", "x = [\n" + repeated("  [1, 2], # [[[[\n", 300) + "]\n", 0},
    };
    for (const DeepCase& c : cases) EXPECT_EQ(nesting_refused_at(c.text), c.line) << c.label;
    // A string that opens after a deep-looking one still counts what follows it.
    EXPECT_EQ(nesting_refused_at("x = \"[[[[\"\ny = " + repeated("[", 100) + "\n"), 2);
    EXPECT_EQ(vh_toml_too_deep(nullptr, 10, nullptr), 0);
}

TEST(TomlNesting, BundledDataSetIsAccepted)
{
    std::ifstream in(std::string(VIREO_BUNDLED_DATA_DIR) + "/size/pxprop.toml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), 10000u);
    EXPECT_EQ(nesting_refused_at(text), 0);
}

namespace {

class DeepFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        vh_dataset_forget_all();
        // One folder per process: the tests run as separate processes at
        // once, and test runs of other build trees share TempDir.
        dir_ = ::testing::TempDir() + "vireo_toml_nesting_" + std::to_string(getpid());
        std::string command = "mkdir -p '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        std::remove(file_.c_str());
        ::rmdir(dir_.c_str());
        unsetenv("VIREO_HOST_SETTINGS");
        vh_settings_reload();
        vh_dataset_forget_all();
    }
    const std::string& write(const std::string& name, const std::string& text)
    {
        file_ = dir_ + "/" + name;
        std::ofstream(file_, std::ios::binary) << text;
        return file_;
    }
    std::string dir_, file_;
};

const std::string kDeepDataSet = "[Water]\nMolWt = 18.015\n[" + repeated("a", 20000, ".") + "]\nx = 1\n";

struct ObjectCount {
    std::string path;
    int count = -2;
};

void* count_objects(void* arg)
{
    auto* job = static_cast<ObjectCount*>(arg);
    job->count = vh_dataset_object_count(job->path.c_str());
    return nullptr;
}

}  // namespace

TEST_F(DeepFiles, DataSetIsRefusedWithOneMessageNamingFileAndLine)
{
    MessageCapture capture;
    const std::string& file = write("pxprop.toml", kDeepDataSet);
    EXPECT_EQ(vh_dataset_object_count(file.c_str()), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0], file + ":3: nests tables, arrays or dotted keys more than 32 levels deep; "
                                            "no objects taken from it");
}

TEST_F(DeepFiles, SettingsFileIsRefusedAndTheDefaultsStand)
{
    MessageCapture capture;
    const std::string& file = write("settings.toml", "[Registry]\nSystemCacheDir = '/elsewhere'\n" +
                                                         repeated("a", 20000, ".") + " = 1\n");
    setenv("VIREO_HOST_SETTINGS", file.c_str(), 1);
    vh_settings_reload();
    char dir[512] = "";
    ZAKRegGetInstallDir("SystemCacheDir", dir, sizeof dir);
    EXPECT_EQ(std::string(dir), std::string(VIREO_BUNDLED_DATA_DIR) + "/size");
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find(file + ":3: nests"), std::string::npos) << capture.messages()[0];
}

TEST_F(DeepFiles, ReadersWorkOnThreadsWithSmallStacks)
{
    // The parser runs on a stack of its own: a thread with 64 KiB reads an
    // ordinary data set and refuses a deep one.
    MessageCapture capture;
    const std::string bundled = std::string(VIREO_BUNDLED_DATA_DIR) + "/size/pxprop.toml";
    const std::string& deep = write("deep.toml", kDeepDataSet);
    for (const std::string& path : {bundled, deep}) {
        vh_dataset_forget_all();
        ObjectCount job{path};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 64 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, count_objects, &job), 0);
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
        if (path == bundled) EXPECT_GT(job.count, 50) << path;
        else EXPECT_EQ(job.count, 0) << path;
    }
}
