#pragma once
#include <map>
#include <string>

namespace engine {

// Typed key-value entries (int, float, string). Writes land in memory at once and are
// committed on Save(), on focus change, on quit and by the autosave.
class PreferenceStore {
 public:
  PreferenceStore();
  ~PreferenceStore();
  // Backs the store with a file in `dataDir`. Without Open the store lives in memory only.
  bool Open(const std::string& dataDir, std::string* error = nullptr);
  void Close();

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  void Save();
  // Autosave check, called once per frame with the real time in seconds.
  void Tick(double realtime);

 private:
  struct Entry {
    int kind = 0;
    int i = 0;
    float f = 0;
    std::string s;
  };
  std::map<std::string, Entry> entries_;
};

// The store of the current app.
PreferenceStore& Prefs();

}  // namespace engine
