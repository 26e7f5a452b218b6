/*
 * Runs the save commands and the import reader against real preference stores in temporary
 * folders. The reader's tests hand text straight to ParseImport. The others fill a store, run
 * RunSaveCommand with string streams for its output, and look at the exit code, the messages and
 * mostly the store or file left behind. A test closes its own store before a command works on the
 * same folder. The full-disk tests add a second database connection and a limit on file size, to
 * see that a failed write keeps the old data.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <iostream>
#include <limits>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "engine/core/std_compat.hpp"
#include "engine/store/preference_store.hpp"
#include "sim/save_command.hpp"
#include "support/file_size_limit.hpp"

namespace park {
namespace {

// Text goes in, and either typed entries or a message comes out, never both.
TEST(SaveImportTest, ReaderAcceptsTypedEntriesAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* error;
  };
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold, and 1e300 is far above the
  // largest float, about 3.4e38. Both are refused rather than cut down to fit.
  const Case cases[] = {
      {R"({"a": 1, "b": 2.5, "c": "x", "d": 1e3})", true, ""},
      {"not json", false, "not valid JSON"},
      {"[1, 2]", false, "expected one JSON object"},
      {R"({"a": true})", false, "got boolean"},
      {R"({"a": null})", false, "got null"},
      {R"({"a": {"b": 1}})", false, "got object"},
      {R"({"a": 4294967296})", false, "does not fit 32 bits"},
      {R"({"a": 1e300})", false, "does not fit a float"},
      {R"({"": 1})", false, "empty key"},
      {R"({"good": 1, "bad": true})", false, "\"bad\""},  // after an entry that reads
  };
  for (const Case& c : cases) {
    std::vector<ImportedEntry> entries;
    std::string error;
    EXPECT_EQ(ParseImport(c.text, entries, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
      // In the last row "good" has been read before "bad" fails, so the reader has to drop what it
      // already had.
      EXPECT_TRUE(entries.empty()) << c.text << ": a refused file hands out nothing";
    }
  }
  std::vector<ImportedEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseImport(R"({"i": 7, "f": 2.0, "s": "hi"})", entries, error));
  // Kinds follow how the value is written: 1 for a whole number, 2 for one with a fraction, 3 for
  // text.
  EXPECT_EQ(entries[0].kind, 1);
  EXPECT_EQ(entries[1].kind, 2);  // a number with a fraction stays a float entry
  EXPECT_EQ(entries[2].kind, 3);

  // A first member nested without limit is refused before anything walks it.
  const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"a\": 1}";
  // entries still holds the three from the parse above, so finding it empty afterwards also shows
  // that a refusal clears old contents. Walking 100000 levels by recursion could exhaust the
  // stack.
  EXPECT_FALSE(ParseImport(deep, entries, error));
  EXPECT_NE(error.find("nested deeper than 512 arrays and objects"), std::string::npos) << error;
  EXPECT_TRUE(entries.empty());
}

TEST(SaveImportTest, AHundredThousandEntriesReadInOrder) {
  std::string text = "{";
  // Builds {"k0":0,"k1":1, and so on; i is 0 for the first member, which is the one without a
  // comma before it.
  for (int i = 0; i < 100000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  std::vector<ImportedEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseImport(text, entries, error)) << error;
  ASSERT_EQ(entries.size(), 100000u);
  EXPECT_EQ(entries[99999].key, "k99999");
  EXPECT_EQ(entries[99999].intValue, 99999);
}

TEST(SaveCommandTest, ExportImportRoundTripAndBadImportChangesNothing) {
  std::string dir = ::testing::TempDir() + "/jp_save_cmd";
  std::filesystem::remove_all(dir);
  {
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("TrainingCompleted", 1);
    store.SetFloat("Volume", 0.5f);
    store.SetString("GAME_DATA", "{}");
    store.Save();
  }
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCommand(dir, {"export", dir + "/out.json"}, false, in, out, err), 0) << err.str();
  // The flag true stands for a confirmation already given, so the empty input is not a problem.
  // With the store emptied, the values found later can only come from the import.
  ASSERT_EQ(RunSaveCommand(dir, {"reset"}, true, in, out, err), 0);
  ASSERT_EQ(RunSaveCommand(dir, {"import", dir + "/out.json"}, false, in, out, err), 0) << err.str();
  {
    std::ofstream bad(dir + "/bad.json");
    bad << R"({"x": [1]})";
  }
  // An array is no value an entry can hold: the command returns 1, and neither x nor a change to
  // the other entries may show in the store.
  EXPECT_EQ(RunSaveCommand(dir, {"import", dir + "/bad.json"}, false, in, out, err), 1);
  engine::PreferenceStore store;
  ASSERT_TRUE(store.Open(dir));
  EXPECT_EQ(store.GetInt("TrainingCompleted"), 1);
  EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.5f);
  EXPECT_EQ(store.GetString("GAME_DATA"), "{}");
  EXPECT_FALSE(store.HasKey("x"));
  // A reset without confirmation changes nothing.
  store.Close();
  // Without the flag the answer is read from the input, and "no" ends the command with 1.
  std::istringstream no("no\n");
  EXPECT_EQ(RunSaveCommand(dir, {"reset"}, false, no, out, err), 1);
  std::filesystem::remove_all(dir);
}


TEST(SaveCommandTest, HostileStoresAreShownAndExportedWithoutCrashing) {
  std::string dir = ::testing::TempDir() + "/jp_save_cmd_hostile";
  std::filesystem::remove_all(dir);
  {
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    // Bytes that are not UTF-8 text (a damaged entry), a record of the wrong kind, an int key
    // holding a string.
    store.SetString("PlayerName", std::string("caf\xC3", 4) + "\xFF!");
    // The record is an int where text is expected. show treats that as having no game and still
    // returns 0.
    store.SetInt("GAME_DATA", 7);
    store.SetString("TrainingCompleted", "yes");
    store.Save();
  }
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveCommand(dir, {"show"}, false, in, out, err), 0);
  EXPECT_NE(out.str().find("No game record"), std::string::npos) << out.str();
  out.str("");
  ASSERT_EQ(RunSaveCommand(dir, {"export", dir + "/out.json"}, false, in, out, err), 0) << err.str();
  // The export succeeds all the same; the note about the replaced bytes goes to the error stream.
  EXPECT_NE(err.str().find("\"PlayerName\" is not UTF-8 text"), std::string::npos) << err.str();
  // What was exported reads back; only the bad bytes changed.
  ASSERT_EQ(RunSaveCommand(dir, {"import", dir + "/out.json"}, false, in, out, err), 0) << err.str();
  engine::PreferenceStore store;
  ASSERT_TRUE(store.Open(dir));
  // C3 begins a two-byte character but FF cannot continue it, and FF is never valid in UTF-8. Each
  // of the two becomes the replacement character, EF BF BD, and the "!" after them is kept.
  EXPECT_EQ(store.GetString("PlayerName"), "caf\xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_EQ(store.GetString("TrainingCompleted"), "yes");
  store.Close();
  std::filesystem::remove_all(dir);
}

// Reads in binary so that backups compare byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A store whose next commit cannot grow its files: the disk is as good as full. A second
// connection keeps the log and its index alive, so only new pages need room.
struct FullDiskTest : ::testing::Test {
  // The test's name is part of the path, so the tests of this fixture never share a store.
  std::string dir = ::testing::TempDir() + "/jp_save_full_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  sqlite3* holder = nullptr;
  void SetUp() override {
    std::filesystem::remove_all(dir);
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("TrainingCompleted", 1);
    store.SetString("GAME_DATA", "old progress");
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_EQ(sqlite3_open((dir + "/" + engine::PreferenceStore::kFileName).c_str(), &holder), SQLITE_OK);
    // sqlite3_open puts off touching the file until it is needed. The query makes the connection
    // really read the database, which is what lets it hold the log open.
    ASSERT_EQ(sqlite3_exec(holder, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    // Closed before its files are removed. Closing a null handle does nothing, so this also works
    // when SetUp stopped early.
    sqlite3_close(holder);
    std::filesystem::remove_all(dir);
  }
  // Opens a fresh store, so the answer is what reached the disk. The two texts in brackets tell an
  // entry of another kind from one that is gone.
  std::string Stored(const std::string& key) {
    engine::PreferenceStore store;
    EXPECT_TRUE(store.Open(dir));
    return store.HasKey(key) ? store.GetString(key, "(not a string)") : "(missing)";
  }
};

TEST_F(FullDiskTest, ImportAndResetThatWriteNothingSayNoAndFail) {
  const std::string import = ::testing::TempDir() + "/jp_save_full_import.json";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the command reads it.
  std::ofstream(import) << R"({"GAME_DATA": ")" << std::string(200000, 'x') << R"("})";
  std::istringstream in;
  std::ostringstream out, err;
  {
    // Leaves 8192 bytes above the database's present size, far too few for a value of 200000. The
    // block ends the limit before Stored opens the store.
    FileSizeLimit full(std::filesystem::file_size(dir + "/" + engine::PreferenceStore::kFileName) + 8192);
    EXPECT_EQ(RunSaveCommand(dir, {"import", import}, false, in, out, err), 1);
    EXPECT_EQ(out.str().find("Imported"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("nothing was imported"), std::string::npos) << err.str();
  }
  EXPECT_EQ(Stored("GAME_DATA"), "old progress");
  std::filesystem::remove(import);

  // Messages left from the import would satisfy the check that the reset reported an error.
  out.str("");
  err.str("");
  // A reset writes little; a disk that takes no page at all refuses it too.
  {
    FileSizeLimit full(1);
    EXPECT_NE(RunSaveCommand(dir, {"reset"}, true, in, out, err), 0);
    EXPECT_EQ(out.str().find("was reset"), std::string::npos) << out.str();
    EXPECT_FALSE(err.str().empty());
  }
  EXPECT_EQ(Stored("GAME_DATA"), "old progress");
}

TEST_F(FullDiskTest, ExportThatCannotBeWrittenLeavesTheOldBackup) {
  const std::string backup = ::testing::TempDir() + "/jp_save_full_backup.json";
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCommand(dir, {"export", backup}, false, std::cin, out, err), 0) << err.str();
  const std::string good = ReadAll(backup);
  {
    // The extra 100000 bytes make the next export differ from the first and outgrow the 4096
    // allowed below.
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetString("Big", std::string(100000, 'b'));
    ASSERT_TRUE(store.Save());
  }
  {
    FileSizeLimit full(4096);
    EXPECT_EQ(RunSaveCommand(dir, {"export", backup}, false, std::cin, out, err), 1);
  }
  EXPECT_NE(err.str().find("cannot write " + backup), std::string::npos) << err.str();
  EXPECT_EQ(ReadAll(backup), good);
  // A failed export may not leave its unfinished file beside the backup either.
  EXPECT_FALSE(std::filesystem::exists(backup + ".partial"));
  std::filesystem::remove(backup);
}

TEST(SaveCommandTest, EveryExportedValueImportsBack) {
  const std::string dir = ::testing::TempDir() + "/jp_save_floats";
  std::filesystem::remove_all(dir);
  // Values that are easily lost in text: 0.1 has no exact binary form, -0.0 has only its sign, 3.0
  // could come back as an int, 1e-40 is below the normal float range, and the largest float must
  // not round up to infinity.
  const float values[] = {0.1f, -0.0f, 3.0f, 1e-40f, std::numeric_limits<float>::max(), -12.375f};
  {
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    for (std::size_t i = 0; i < std::size(values); ++i) store.SetFloat("f" + std::to_string(i), values[i]);
    store.SetFloat("PlayerPosX", std::numeric_limits<float>::quiet_NaN());  // never stored
    // There is no call to Save here: the entries are written when the store goes out of scope, and
    // the export below relies on that.
    store.SetInt("i", -5);
  }
  const std::string file = dir + "/export.json";
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCommand(dir, {"export", file}, false, std::cin, out, err), 0) << err.str();
  ASSERT_EQ(RunSaveCommand(dir, {"import", file}, false, std::cin, out, err), 0) << err.str();
  engine::PreferenceStore store;
  ASSERT_TRUE(store.Open(dir));
  // Compares bits, because with == a lost sign on -0.0 would go unnoticed.
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i))), std::bit_cast<std::uint32_t>(values[i]))
        << values[i];
  EXPECT_FALSE(store.HasKey("PlayerPosX"));
  store.Close();
  std::filesystem::remove_all(dir);
}

TEST(SaveCommandTest, NotesNameTheMemberAfterTheEntry) {
  const std::string dir = ::testing::TempDir() + "/jp_save_notes";
  std::filesystem::remove_all(dir);
  {
    engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    // money holds text where a number belongs. show still returns 0 and names the place as entry,
    // dot, member.
    store.SetString("GAME_DATA", R"({"money":"lots","botDatas":[],"slotDatas":[]})");
  }
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCommand(dir, {"show"}, false, std::cin, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("note: GAME_DATA.money"), std::string::npos) << out.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace park
