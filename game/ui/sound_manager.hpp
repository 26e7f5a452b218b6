#pragma once
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/reflect/asset.hpp"

namespace engine {
class SoundClip;
}

namespace park {

// The game's effect clips and who plays them; everything goes through the scene's
// SoundController, so a park without one is silent.
class SoundManager : public engine::Asset {
  JP_ASSET(SoundManager)
 public:
  // The catalogue's content path.
  static constexpr const char* kPath = "SoundManager.json";

  std::shared_ptr<engine::SoundClip> buttonClick;
  std::shared_ptr<engine::SoundClip> getMoney;
  std::shared_ptr<engine::SoundClip> collectMoney;
  std::shared_ptr<engine::SoundClip> upgrade;
  std::shared_ptr<engine::SoundClip> getObject;
  std::shared_ptr<engine::SoundClip> machineGet;

  // Loaded from content on first use and whenever the held one is gone; null (logged) when the
  // catalogue cannot be loaded.
  static SoundManager* Instance();
  // Replaces the held catalogue (tests); null loads from content again on next use.
  static void SetInstance(std::shared_ptr<SoundManager> catalogue);

  void PlaySoundButtonClick();
  void PlayGetMoneySound(const engine::Vec3& point);
  void PlayUpgrade(const engine::Vec3& point);
  void PlayGetObject(const engine::Vec3& point);
  void PlayMachineGet(const engine::Vec3& point);
  void PlayCollectMoneySound(const engine::Vec3& point);

  void Describe(engine::Fields& f) override;
};

}  // namespace park
