/*
 * Runs PreferenceStore against real SQLite files in a temporary folder that each test gets for
 * itself. Stores are often opened and changed inside a nested scope, so the save made on closing
 * is part of what is checked, and a second store then reads the file back. RawDb opens the same
 * file through a separate connection, which shows what has reached the file rather than what the
 * store holds in memory, and also serves to break or alter the file from outside. Tests that
 * depend on the time freeze Clock, and the fixture's teardown releases it.
 */
#include "engine/store/preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/clock.hpp"
#include "support/file_size_limit.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A direct look into a store file, as another program would take it.
struct RawDb {
  // Null after a failed open; the other methods check for that before they use it.
  sqlite3* db = nullptr;
  explicit RawDb(const std::string& path) {
    // SQLite can hand out a handle even when opening fails, so it is closed before db is cleared.
    // The create flag lets a test build a database where no file exists yet.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
    }
  }
  // Closing a null handle does nothing in SQLite, so a failed open needs no special case.
  ~RawDb() { sqlite3_close(db); }
  bool Exec(const std::string& sql) { return db && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // "kind:value" of a row, nothing when absent.
  std::optional<std::string> Row(const std::string& key) {
    if (!db) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> out;
    if (sqlite3_step(st) == SQLITE_ROW) {
      // A NULL column comes back as a null pointer and is shown as empty text, so a NULL value of
      // kind 2 reads "2:".
      auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      out = std::to_string(sqlite3_column_int(st, 0)) + ":" + (v ? v : "");
    }
    // A statement left unfinalized would keep its read open and make sqlite3_close refuse to close
    // the connection.
    sqlite3_finalize(st);
    return out;
  }
  // SQLite answers with the single row "ok" for a sound file and with one row per problem
  // otherwise; joining the rows puts the problems into the failure message.
  std::string Integrity() {
    if (!db) return "cannot open";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    std::string result;
    while (sqlite3_step(st) == SQLITE_ROW) result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return result;
  }
};

struct StoreTest : ::testing::Test {
  std::string dir;
  std::string file;

  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array, and it
    // holds the real folder name afterwards.
    char templ[] = "/tmp/jp-store-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    file = dir + "/" + PreferenceStore::kFileName;
  }
  void TearDown() override {
    // The override is set through static calls and outlives the test object; left in place it
    // would freeze the time for later tests.
    Clock::ClearOverride();
    std::error_code ec;
    // The error_code form does not throw, so a folder that can't be removed does not fail the
    // test.
    fs::remove_all(dir, ec);
  }
  // A failed ASSERT leaves just this helper, so the calling test goes on after reporting the
  // failed open.
  void Open(PreferenceStore& s) {
    std::string err;
    ASSERT_TRUE(s.Open(dir, &err)) << err;
    ASSERT_TRUE(s.IsPersistent());
  }
  void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next step reads or opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(StoreTest, TypedEntriesPersistAcrossReopen) {
  // Used as key and as value: quotes and SQL words must come back unchanged, which they would not
  // if they were pasted into a statement.
  const std::string tricky = "it's \"quoted\"; DROP TABLE prefs; --";
  {
    PreferenceStore s;
    Open(s);
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
    // -2147483648 would be a wider type.
    s.SetInt("CURRENT_LEVEL", -2147483647 - 1);
    s.SetInt("LEVEL_MAX", 2147483647);
    s.SetFloat("PlayerPosX", 12.375f);
    s.SetFloat("PlayerPosY", -0.1f);
    s.SetFloat("PlayerPosZ", 3.0f);
    // Neither has a form in the export's JSON: they are not stored, and a value held stays.
    s.SetFloat("inf", std::numeric_limits<float>::infinity());
    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.SetFloat("PlayerPosZ", -std::numeric_limits<float>::infinity());
    s.SetString("GAME_DATA", "{\"money\":{\"key\":1,\"masked\":2.5}}");
    s.SetString("empty", "");
    s.SetString("unicode ключ ✓", "värde ✓");
    s.SetString(tricky, tricky);
    s.SetInt("changesKind", 5);
    s.Save();
    // The row already exists as an int, so this save has to replace its kind together with its
    // value.
    s.SetString("changesKind", "now a string");
    s.Save();
  }
  // Opened after the first store's scope has ended, since two stores can't hold one folder at the
  // same time.
  PreferenceStore s;
  Open(s);
  EXPECT_EQ(s.GetInt("CURRENT_LEVEL"), -2147483647 - 1);
  EXPECT_EQ(s.GetInt("LEVEL_MAX"), 2147483647);
  EXPECT_EQ(s.GetFloat("PlayerPosX"), 12.375f);
  // Exact equality is intended: a float has to come back from the file as the same value, even
  // -0.1, which has no exact binary form.
  EXPECT_EQ(s.GetFloat("PlayerPosY"), -0.1f);
  EXPECT_FALSE(s.HasKey("inf"));
  EXPECT_FALSE(s.HasKey("nan"));
  EXPECT_EQ(s.GetFloat("PlayerPosZ"), 3.0f);
  EXPECT_EQ(s.GetString("GAME_DATA"), "{\"money\":{\"key\":1,\"masked\":2.5}}");
  EXPECT_TRUE(s.HasKey("empty"));
  // An empty string is a stored value, so the default must not take its place.
  EXPECT_EQ(s.GetString("empty", "default"), "");
  EXPECT_EQ(s.GetString("unicode ключ ✓"), "värde ✓");
  EXPECT_EQ(s.GetString(tricky), tricky);
  EXPECT_EQ(s.GetString("changesKind"), "now a string");
  EXPECT_EQ(s.GetInt("changesKind", -1), -1);

  // A key read as another kind gives the default; HasKey sees every kind.
  EXPECT_EQ(s.GetInt("PlayerPosX", 7), 7);
  EXPECT_EQ(s.GetFloat("LEVEL_MAX", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("LEVEL_MAX", "d"), "d");
  EXPECT_EQ(s.GetInt("missing", 3), 3);
  EXPECT_TRUE(s.HasKey("LEVEL_MAX"));
  EXPECT_TRUE(s.HasKey("PlayerPosX"));
  EXPECT_TRUE(s.HasKey("GAME_DATA"));
  EXPECT_FALSE(s.HasKey("missing"));

  auto entries = s.Entries();
  // Two levels, three positions, GAME_DATA, empty, the unicode key, the quoted key and changesKind
  // make ten; the refused inf and nan are not among them.
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries.front().key, "CURRENT_LEVEL");  // sorted by key
  EXPECT_EQ(entries.front().kind, PreferenceKind::Int);
  EXPECT_EQ(entries.front().intValue, -2147483647 - 1);
  RawDb raw(file);
  EXPECT_EQ(raw.Integrity(), "ok");
}

TEST_F(StoreTest, DeletionsPersist) {
  {
    PreferenceStore s;
    Open(s);
    // c is never touched again, so its later absence can only come from DeleteAll.
    for (const char* key : {"a", "b", "c", "again"}) s.SetInt(key, 1);
    s.Save();
    s.DeleteKey("a");
    s.DeleteKey("again");
    s.SetInt("again", 2);  // deleted and set again in one batch: the set wins
    EXPECT_FALSE(s.HasKey("a"));
    s.Save();
  }
  {
    PreferenceStore s;
    Open(s);
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("b"), 1);
    EXPECT_EQ(s.GetInt("again"), 2);
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("b"));
    s.SetString("after", "kept");  // written after DeleteAll in the same batch
  }  // closing saves
  PreferenceStore s;
  Open(s);
  auto entries = s.Entries();
  // Both parts of the last batch show here: a lost DeleteAll would leave b, c and again in the
  // file, and one applied after the set would leave nothing.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "after");
  EXPECT_EQ(entries[0].stringValue, "kept");
}

TEST_F(StoreTest, SaveWritesOnlyChangedKeys) {
  PreferenceStore s;
  Open(s);
  s.SetInt("untouched", 1);
  s.SetInt("changed", 1);
  s.Save();
  // Another writer edits the untouched row; a save that rewrote every key would undo it.
  RawDb raw(file);
  // Made behind the store's back: its memory still holds 1 for this key, so setting 1 again below
  // must count as no change.
  ASSERT_TRUE(raw.Exec("UPDATE prefs SET value = 99 WHERE key = 'untouched'"));
  s.SetInt("changed", 2);
  s.SetInt("untouched", 1);  // same value: not a change
  EXPECT_TRUE(s.HasUnsavedChanges());
  s.Save();
  EXPECT_FALSE(s.HasUnsavedChanges());
  // Kind 1 in the table is an int; later tests show 2 for a float and 3 for a string. The 99
  // survives because the save left this row alone.
  EXPECT_EQ(raw.Row("untouched"), "1:99");
  EXPECT_EQ(raw.Row("changed"), "1:2");
}

TEST_F(StoreTest, AutosaveCommitsAboutASecondAfterTheFirstChange) {
  PreferenceStore s;
  Open(s);
  RawDb raw(file);
  s.Tick(10.0);  // nothing pending: nothing to do
  s.SetInt("first", 1);
  // The first tick after a change starts the wait, here at 10.0, so the commit is due at 11.0. The
  // ticks at 10.6 and 10.99 come too early.
  s.Tick(10.0);
  s.SetInt("second", 2);  // a later change does not push the deadline back
  s.Tick(10.6);
  s.Tick(10.99);
  EXPECT_EQ(raw.Row("first"), std::nullopt);
  s.Tick(11.0);
  EXPECT_EQ(raw.Row("first"), "1:1");
  EXPECT_EQ(raw.Row("second"), "1:2");
  EXPECT_FALSE(s.HasUnsavedChanges());

  s.Tick(30.0);  // idle time does not count towards the next change
  s.DeleteKey("first");
  // The wait starts at this tick and not at the idle one at 30.0: 31.2 is only 0.7 s later, while
  // 31.5 completes the second.
  s.Tick(30.5);
  s.Tick(31.2);
  EXPECT_TRUE(raw.Row("first").has_value());
  s.Tick(31.5);
  EXPECT_EQ(raw.Row("first"), std::nullopt);
}

TEST_F(StoreTest, AppOpensAutosavesAndSavesOnQuit) {
  double now = 0;
  {
    App app(AppOptions{"", dir, 1});
    // The test supplies the time, so frames can be placed at exactly 0, 0.5 and 1.0 s without
    // waiting.
    app.realtime = [&] { return now; };
    ASSERT_TRUE(app.prefs().IsPersistent());
    RawDb raw(file);
    Prefs().SetInt("LastCurrentDay", 22);
    app.Frame();
    now = 0.5;
    app.Frame();
    EXPECT_EQ(raw.Row("LastCurrentDay"), std::nullopt);
    now = 1.0;
    app.Frame();
    EXPECT_EQ(raw.Row("LastCurrentDay"), "1:22");
    Prefs().SetInt("soundmode", 1);
    // Quit has to write at once; no frame follows that could run the autosave for soundmode.
    app.Quit();
    EXPECT_EQ(raw.Row("soundmode"), "1:1");
    // Changed after Quit, so only the end of the app can still save it; the reopened store below
    // checks that it did.
    Prefs().SetInt("sfxmode", 0);
  }
  PreferenceStore s;
  Open(s);
  EXPECT_EQ(s.GetInt("sfxmode", -1), 0);
}

struct DamageCase {
  const char* name;
  // Puts the damaged file into an empty folder. It takes the fixture as an argument because the
  // cases are lambdas without captures.
  std::function<void(StoreTest&)> make;
  bool keepsBytes;  // the moved-aside copy holds exactly what was there
};

TEST_F(StoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  const DamageCase cases[] = {
      {"not a database", [](StoreTest& t) { t.WriteFile(t.file, "this is not a database, just some text\n"); }, true},
      {"wrong table shape",
       [](StoreTest& t) { ASSERT_TRUE(RawDb(t.file).Exec("CREATE TABLE prefs(name TEXT, data BLOB)")); }, false},
      {"another program's database",
       [](StoreTest& t) { ASSERT_TRUE(RawDb(t.file).Exec("CREATE TABLE scores(x INTEGER)")); }, false},
      {"damaged page",
       [](StoreTest& t) {
         {
           PreferenceStore s;
           t.Open(s);
           // 300 values of 200 bytes are 60,000 bytes, more than 14 pages of 4096, so the file has
           // a second page to damage.
           for (int i = 0; i < 300; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'v'));
         }  // closing folds the journal into the file
         std::string bytes = t.ReadFile(t.file);
         ASSERT_GT(bytes.size(), 3u * 4096u);
         // Only bytes 4096 to 8191 are overwritten. The start of the file with SQLite's header
         // stays intact, so the file still looks like a database and the damage has to be found
         // further in.
         for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
         t.WriteFile(t.file, bytes);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder, or the copy set aside by the case before would already hold
    // the expected name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.make(*this);
    // Taken after the damage and before the store opens, because opening moves the file away.
    const std::string before = ReadFile(file);
    // Freezing the time makes the copy's name predictable: 10:15:00 on 23 December 2026 becomes
    // 20261223-101500.
    Clock::SetNowForTests(*DateTime::FromParts(2026, 12, 23, 10, 15, 0, 60));
    const std::string aside = file + ".damaged-20261223-101500";
    {
      LogCapture log;
      PreferenceStore s;
      Open(s);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
      EXPECT_TRUE(log.Contains(LogLevel::Error, aside));
      EXPECT_TRUE(fs::exists(aside));
      if (c.keepsBytes) {
        EXPECT_EQ(ReadFile(aside), before);
      }
      EXPECT_TRUE(s.Entries().empty());
      s.SetString("GAME_DATA", "fresh");
    }
    {
      // A second start has to accept the fresh store without any error; otherwise each start would
      // set another file aside and lose progress.
      LogCapture log;
      PreferenceStore s;
      Open(s);
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
      EXPECT_EQ(s.GetString("GAME_DATA"), "fresh");
    }
    EXPECT_EQ(RawDb(file).Integrity(), "ok");
  }
}

TEST_F(StoreTest, SecondDamageOnTheSameSecondGetsItsOwnName) {
  Clock::SetNowForTests(*DateTime::FromParts(2026, 12, 23, 10, 15, 0));
  for (int i = 0; i < 2; ++i) {
    // The store of the round before has closed by now, so its file can be replaced by new garbage
    // while the clock stands still.
    WriteFile(file, "garbage " + std::to_string(i));
    PreferenceStore s;
    Open(s);
  }
  EXPECT_EQ(ReadFile(file + ".damaged-20261223-101500"), "garbage 0");
  // The second copy gets -2 at the end of its name, so the first is not overwritten.
  EXPECT_EQ(ReadFile(file + ".damaged-20261223-101500-2"), "garbage 1");
}

TEST_F(StoreTest, FailureThatIsNotDamageLeavesTheFileAlone) {
  fs::create_directories(file);  // a folder where the database should be
  PreferenceStore s;
  std::string err;
  // Something that is not a file is an obstacle, not damage: Open has to fail with a message and
  // move nothing.
  EXPECT_FALSE(s.Open(dir, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(s.IsPersistent());
  EXPECT_TRUE(fs::is_directory(file));
  for (const auto& item : fs::directory_iterator(dir))
    EXPECT_EQ(item.path().filename().string().find("damaged"), std::string::npos);

  WriteFile(dir + "/not-a-folder", "x");
  // The folder argument itself is a plain file here, so there is nowhere to put a store.
  EXPECT_FALSE(s.Open(dir + "/not-a-folder", &err));
  EXPECT_FALSE(s.IsPersistent());
}

TEST_F(StoreTest, LogStaysSmallSoANearlyFullDiskKeepsSaving) {
  PreferenceStore s;
  Open(s);
  for (int i = 0; i < 40; ++i) s.SetString("k" + std::to_string(i), std::string(1500, 'a'));
  // Saved before the limit is set, so that the file has its full size when the room is worked out
  // from it.
  ASSERT_TRUE(s.Save());
  // Room for the file and a small log, far less than the log SQLite keeps by default.
  const auto room = static_cast<rlim_t>(fs::file_size(file) + 256 * 1024);
  FileSizeLimit limit(room);
  // The 400 rounds write nearly 600,000 bytes of text, more than twice the spare 262,144, so a log
  // that only grew would run into the limit.
  for (int round = 0; round < 400; ++round) {
    // A key comes round again after 40 rounds with a different letter, as 40 is not a multiple of
    // 26, so its row really changes.
    s.SetString("k" + std::to_string(round % 40), std::string(1500, static_cast<char>('a' + round % 26)));
    s.SetInt("round", round);
    ASSERT_TRUE(s.Save()) << "round " << round << ": " << s.SaveError();
  }
  // Measured while the store is open, since SQLite removes the log when the last connection
  // closes.
  EXPECT_LE(fs::file_size(file + "-wal"), room);
  EXPECT_FALSE(s.SaveFailing());
}

TEST_F(StoreTest, FailedCommitIsReportedKeptPendingAndRetried) {
  PreferenceStore s;
  Open(s);
  s.SetInt("money", 1);
  ASSERT_TRUE(s.Save());
  // Another program makes the table refuse writes while the game runs.
  ASSERT_TRUE(RawDb(file).Exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
  // Starts after the good save, so its error count covers just the failures that follow.
  LogCapture log;
  s.SetInt("money", 2);
  s.SetInt("other", 3);
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(s.SaveFailing());
  EXPECT_NE(s.SaveError().find("refused by test"), std::string::npos) << s.SaveError();
  // The trigger refuses updates, so inserting "other" would pass on its own. Both stay pending
  // because a batch is committed whole or not at all.
  EXPECT_EQ(s.UnsavedChangeCount(), 2u);
  EXPECT_FALSE(s.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // one error per run of failures
  EXPECT_EQ(RawDb(file).Row("money"), "1:1");

  // The temporary RawDb closes at the end of the statement, so no second connection is left open
  // during the retry.
  ASSERT_TRUE(RawDb(file).Exec("DROP TRIGGER refuse"));
  // No value is set again before this call: the changes kept from the failed save are enough for
  // the retry.
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.SaveFailing());
  EXPECT_TRUE(s.SaveError().empty());
  EXPECT_EQ(s.UnsavedChangeCount(), 0u);
  EXPECT_EQ(RawDb(file).Row("money"), "1:2");
}

// Each case starts from a good store with one entry and then blocks one way of writing. Open has
// to notice this itself, for inserts, updates and deletions alike, instead of leaving it to a
// later save.
TEST_F(StoreTest, StoreThatCannotBeWrittenIsRefused) {
  struct Case {
    const char* name;
    std::function<void(StoreTest&)> make;
  };
  const Case cases[] = {
      {"a trigger that rejects new entries",
       [](StoreTest& t) {
         ASSERT_TRUE(RawDb(t.file).Exec("CREATE TRIGGER r BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"));
       }},
      {"a trigger that rejects changes",
       [](StoreTest& t) {
         ASSERT_TRUE(RawDb(t.file).Exec("CREATE TRIGGER r BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"));
       }},
      {"a trigger that rejects deletions",
       [](StoreTest& t) {
         ASSERT_TRUE(RawDb(t.file).Exec("CREATE TRIGGER r BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"));
       }},
      {"a folder where the shared-memory index goes", [](StoreTest& t) { fs::create_directories(t.file + "-shm"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      PreferenceStore s;
      Open(s);
      s.SetInt("money", 5);
    }
    c.make(*this);
    PreferenceStore s;
    std::string err;
    EXPECT_FALSE(s.Open(dir, &err));
    EXPECT_FALSE(s.IsPersistent());
    // The message must name the file, so that whoever reads it knows which one to look at.
    EXPECT_NE(err.find(file), std::string::npos) << err;
    // A store that can't be written may still hold good progress, so it must not be treated as
    // damaged and moved.
    for (const auto& item : fs::directory_iterator(dir))
      EXPECT_EQ(item.path().filename().string().find("damaged"), std::string::npos);
  }
  if (geteuid() != 0) {  // the superuser writes a write-protected file anyway
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      PreferenceStore s;
      Open(s);
      s.SetInt("money", 5);
    }
    // This replaces all permission bits with read for the owner. The folder stays writable, so the
    // teardown can still delete the file.
    fs::permissions(file, fs::perms::owner_read);
    PreferenceStore s;
    std::string err;
    EXPECT_FALSE(s.Open(dir, &err));
    EXPECT_NE(err.find("write-protected"), std::string::npos) << err;
  }
}

TEST_F(StoreTest, UnreadableEntriesAreSetAsideNeverOverwritten) {
  {
    PreferenceStore s;
    Open(s);
    s.SetString("GAME_DATA", "{\"money\":{\"key\":1,\"masked\":2.5}}");
    s.SetFloat("PlayerPosX", 4.0f);
    s.SetInt("kept", 9);
  }
  {
    // The store above has closed and saved by now, and this connection closes before the next
    // store opens, so the edits lie between two runs.
    RawDb raw(file);
    ASSERT_TRUE(raw.Exec("UPDATE prefs SET kind = 4 WHERE key = 'GAME_DATA'"));  // one changed byte
    ASSERT_TRUE(raw.Exec("UPDATE prefs SET value = NULL WHERE key = 'PlayerPosX'"));  // how NaN is kept
  }
  Clock::SetNowForTests(*DateTime::FromParts(2026, 12, 23, 10, 15, 0));
  const std::string copy = file + ".damaged-20261223-101500";
  {
    LogCapture log;
    PreferenceStore s;
    Open(s);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GAME_DATA\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"PlayerPosX\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, copy));
    EXPECT_FALSE(s.HasKey("GAME_DATA"));
    EXPECT_FALSE(s.HasKey("PlayerPosX"));
    // Two bad rows must not cost the good ones: only the unreadable entries leave the store.
    EXPECT_EQ(s.GetInt("kept"), 9);
    s.SetString("GAME_DATA", "{}");  // the game's default record takes the entry's place
  }
  // The copy keeps the row as it was found, with the unknown kind 4 and the full text, so the
  // progress can still be recovered by hand.
  EXPECT_EQ(RawDb(copy).Row("GAME_DATA"), "4:{\"money\":{\"key\":1,\"masked\":2.5}}");
  // Kind 2 with nothing after the colon is the float whose value was set to NULL.
  EXPECT_EQ(RawDb(copy).Row("PlayerPosX"), "2:");
  EXPECT_EQ(RawDb(copy).Integrity(), "ok");
  // The live store no longer holds them, so the next start sets nothing aside again.
  LogCapture log;
  PreferenceStore s;
  Open(s);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(s.GetString("GAME_DATA"), "{}");
}

TEST_F(StoreTest, LogWhoseStoreFileIsGoneOrEmptyIsSetAside) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "store file deleted" : "store file cut to 0 bytes");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string log;
    {
      PreferenceStore s;
      Open(s);
      // SQLite folds the log into the file when the last connection closes, so this one has to
      // outlive the Close below.
      RawDb holder(file);  // keeps the log from being folded in when the store closes
      // Opening alone does not touch the file yet; running a statement makes this connection
      // really take part in the log.
      ASSERT_TRUE(holder.Exec("PRAGMA journal_mode=WAL"));
      s.SetString("GAME_DATA", "progress");
      ASSERT_TRUE(s.Save());
      // Copied while both connections are open, because the log goes away once holder closes at
      // the end of the scope.
      log = ReadFile(file + "-wal");
      s.Close();
    }
    ASSERT_FALSE(log.empty());
    if (deleted) fs::remove(file);
    else WriteFile(file, "");
    // Puts the saved log back beside a missing or empty store file. It is then the only place that
    // still holds "progress".
    WriteFile(file + "-wal", log);
    // The index belongs to the earlier connections, so only the log itself is left for the next
    // start.
    fs::remove(file + "-shm");
    Clock::SetNowForTests(*DateTime::FromParts(2026, 12, 23, 10, 15, 0));
    LogCapture capture;
    PreferenceStore s;
    Open(s);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "write-ahead log"));
    // The log is kept byte for byte under the copy's name, so the changes in it are not lost.
    EXPECT_EQ(ReadFile(file + ".damaged-20261223-101500-wal"), log);
  }
}

TEST_F(StoreTest, DataFolderThatCannotBeUsedIsNamedClearly) {
  PreferenceStore s;
  std::string err;
  const std::string link = dir + "/link";
  // The target is never created, so the link exists while the folder it leads to does not.
  fs::create_symlink(dir + "/gone", link);
  EXPECT_FALSE(s.Open(link, &err));
  // The whole text is compared, since the message has to give both the link and its target.
  EXPECT_EQ(err, "the data folder " + link + " is a link to " + dir + "/gone, which does not exist");
  WriteFile(dir + "/plain", "x");
  EXPECT_FALSE(s.Open(dir + "/plain", &err));
  EXPECT_EQ(err, "the data folder " + dir + "/plain is not a folder");
}

TEST_F(StoreTest, SecondCopyOnTheSameFolderIsRefused) {
  PreferenceStore first;
  Open(first);
  first.SetInt("owner", 1);
  first.Save();

  PreferenceStore second;
  // Set before any Open: a store without a file works in memory, and this value must survive the
  // refusal below.
  second.SetInt("scratch", 5);
  std::string err;
  EXPECT_FALSE(second.Open(dir, &err));
  EXPECT_EQ(err, "another copy of Jackpot Park is using " + dir);
  EXPECT_FALSE(second.IsPersistent());
  EXPECT_FALSE(second.HasKey("owner"));
  EXPECT_EQ(second.GetInt("scratch"), 5);  // still usable in memory
  // Saving without a file must do nothing, and above all must not reach the file that the first
  // copy owns.
  second.Save();

  first.SetInt("owner", 2);
  first.Save();
  // RawDb can still read here: the refusal applies to a second store, not to other SQLite
  // connections.
  EXPECT_EQ(RawDb(file).Row("owner"), "1:2");
  first.Close();
  EXPECT_FALSE(first.IsPersistent());
  EXPECT_EQ(first.GetInt("owner"), 2);  // entries stay readable after Close
  EXPECT_EQ(RawDb(file).Integrity(), "ok");

  // Once the first copy is gone the folder is free.
  ASSERT_TRUE(second.Open(dir, &err)) << err;
  // Opening late brings in the rows of the file and keeps what was set in memory before.
  EXPECT_EQ(second.GetInt("owner"), 2);
  EXPECT_EQ(second.GetInt("scratch"), 5);
}

TEST_F(StoreTest, ChangesMadeInMemoryBeforeOpenAreKept) {
  {
    PreferenceStore s;
    Open(s);
    s.SetInt("fromFile", 5);
    s.SetInt("overwritten", 1);
    s.SetInt("deleted", 3);
  }
  PreferenceStore s;
  s.SetInt("overwritten", 9);
  // The store does not know this key yet. The deletion has to be remembered, or opening would load
  // the row from the file.
  s.DeleteKey("deleted");
  s.SetString("new", "n");
  s.Save();  // nothing to write to yet
  EXPECT_FALSE(s.IsPersistent());
  Open(s);
  EXPECT_EQ(s.GetInt("fromFile"), 5);
  EXPECT_EQ(s.GetInt("overwritten"), 9);
  EXPECT_FALSE(s.HasKey("deleted"));
  EXPECT_EQ(s.GetString("new"), "n");
  // Opening merges the earlier changes but leaves them pending; the Close below writes them.
  EXPECT_TRUE(s.HasUnsavedChanges());
  s.Close();

  PreferenceStore again;
  Open(again);
  // fromFile, overwritten and new remain.
  EXPECT_EQ(again.Entries().size(), 3u);
  EXPECT_EQ(again.GetInt("overwritten"), 9);
  EXPECT_FALSE(again.HasKey("deleted"));
}

// The process dies between two saves: every save that returned is on disk and the file is sound.
TEST_F(StoreTest, KilledProcessLosesNoCommittedSave) {
  // The child reports through this pipe which saves have returned, and the parent compares that
  // with the file after the kill.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    PreferenceStore s;
    // _exit ends the child at once, without running the destructors and exit handlers it shares
    // with the test program.
    if (!s.Open(dir)) _exit(2);
    for (int i = 1;; ++i) {
      s.SetInt("counter", i);
      // 50 payload keys with lengths from 500 to 1199 bytes keep rows growing and shrinking, so
      // the kill can fall into real page changes.
      s.SetString("payload" + std::to_string(i % 50), std::string(static_cast<std::size_t>(500 + i % 700), 'p'));
      s.Save();
      // Sent after Save has returned, so each number the parent reads stands for a finished save.
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
  }
  // The parent's own write end has to go, or the read loop after the kill would wait forever
  // instead of seeing the end of the pipe.
  close(fds[1]);
  int reported = 0, value = 0;
  while (reported < 300 && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) reported = value;
  kill(pid, SIGKILL);
  int status = 0;
  // Once the child has been collected it can't write any more, so the loop that follows drains the
  // last numbers from the pipe.
  waitpid(pid, &status, 0);
  while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) reported = value;
  close(fds[0]);
  // Confirms that the kill ended the child, not an early exit with code 2 or 3.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(reported, 300);

  PreferenceStore s;
  Open(s);  // the dead copy's lock is gone with it
  EXPECT_GE(s.GetInt("counter"), reported);
  // One more than reported is allowed: the kill may fall between a finished save and the write
  // that reports it.
  EXPECT_LE(s.GetInt("counter"), reported + 1);
  EXPECT_EQ(RawDb(file).Integrity(), "ok");
}

}  // namespace

// A run whose changes must land whole or not at all: while held nothing reaches the file, not
// even through the autosave or a close, and the first save after it commits everything.
TEST_F(StoreTest, HeldCommitsLeaveTheFileAsItWas) {
  {
    PreferenceStore s;
    Open(s);
    s.SetInt("money", 10);
    s.Save();
    s.HoldCommits(true);
    s.SetInt("money", 20);
    s.Save();
    s.Tick(0);
    // Five seconds are well past the autosave's one-second wait, so only the hold can keep 20 out
    // of the file.
    s.Tick(5);
    RawDb raw(file);
    EXPECT_EQ(raw.Row("money"), "1:10");
    s.HoldCommits(false);
    s.Save();
    EXPECT_EQ(raw.Row("money"), "1:20");
    s.HoldCommits(true);
    s.SetInt("money", 30);
    // The hold is still on, so the 30 is dropped and the file keeps the 20 of the last completed
    // run.
    s.Close();  // as on a quit in the middle of the run
  }
  RawDb raw(file);
  EXPECT_EQ(raw.Row("money"), "1:20");
}

TEST_F(StoreTest, EverySaveRecordsTheTimeUnderTheStampKey) {
  const DateTime first = *DateTime::FromParts(2026, 12, 24, 22, 15, 0, 60);
  PreferenceStore s;
  Open(s);
  s.SetInt("money", 1);
  s.Save();
  RawDb raw(file);
  // RawDb reads the file itself, so this shows that the save added no row of its own.
  EXPECT_FALSE(raw.Row("LastRunning").has_value());  // no stamp key: nothing added
  s.SetSaveStamp("LastRunning");
  Clock::SetNowForTests(first);
  s.Save();  // also without other changes: a save on quit records the moment
  EXPECT_EQ(raw.Row("LastRunning"), "3:" + first.ToString());
  // One minute later, so a stamp left over from the save before can't pass for the new one.
  Clock::SetNowForTests(first.AddTicks(TimeSpan::TicksPerMinute));
  s.SetInt("money", 2);
  s.Save();
  DateTime read;
  // Read through the store this time: the stamp is also an entry in memory, as a string that
  // parses back to the same moment.
  ASSERT_TRUE(DateTime::TryParse(s.GetString("LastRunning"), &read));
  EXPECT_EQ(read, first.AddTicks(TimeSpan::TicksPerMinute));
}
