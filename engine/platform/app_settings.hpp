#pragma once
#include <memory>
#include <string>

#include "engine/reflect/asset.hpp"

namespace engine {

// Who the game is to the outside world: its application identifier and where its store pages
// live. Content setting, "settings/app.json".
class AppSettings : public Asset {
  JP_ASSET(AppSettings)
 public:
  static constexpr const char* kPath = "settings/app.json";

  std::string applicationId = "com.jackpotpark.game";
  std::string productName = "Jackpot Park";
  std::string storeWebHost = "play.google.com";
  std::string storeWebPath = "/store/apps/details";

  // The store's web page for the application: https://<host><path>?id=<applicationId>.
  std::string StoreWebAddress() const;
  // The application's page in the store application: market://details?id=<applicationId>.
  std::string StoreAppAddress() const;

  // Identifiers are dotted names of letters, digits and underscores; hosts are host names;
  // the path starts with '/'. Anything else would end up inside an address we open.
  static bool Validate(const AppSettings& s, std::string& error);
  bool OnLoaded(std::string& error) override { return Validate(*this, error); }

  // Loaded from content on first use; when that fails the error is logged once and the
  // built-in values above are used.
  static std::shared_ptr<const AppSettings> Current();
  // Replaces the settings in use (null: load from content again on next use).
  static void SetCurrent(std::shared_ptr<const AppSettings> settings);

  void Describe(Fields& f) override {
    f("applicationId", applicationId);
    f("productName", productName);
    f("storeWebHost", storeWebHost);
    f("storeWebPath", storeWebPath);
  }
};

}  // namespace engine
