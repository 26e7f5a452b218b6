#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Button;
class Label;
class NavAgent;
class SceneObject;
}  // namespace engine

namespace park {

class ChipFactory;

// The park manager: a boost that makes every factory's box and item movements three times
// faster, every employee walk twice as fast and doubles the shown park revenue. Owned for good
// (a stored flag) or for a number of seconds.
//
// Starts after Game, whose start has the pads add their revenue and employees.
//
// In this park the permanent boost is bought with the park's own money (parkManagerPrice, on
// purchaseButton), and the popup's button gives a timed boost that cannot be taken again while
// one is running. Each boost's end undoes what it applied: the factories and employees it sped
// up, and its factor of the revenue figure (boosts multiply it, so an end divides).
class ParkManager : public engine::Component {
  JP_COMPONENT(ParkManager)
 public:
  static constexpr int kExecutionOrder = -40;
  static constexpr const char* kPurchasedKey = "PurchasedParkManager";
  static constexpr float kFactoryFactor = 3.0f;
  static constexpr float kSpeedFactor = 2.0f;
  static constexpr double kRevenueFactor = 2.0;

  static ParkManager* Instance() { return instance.Get(); }

  engine::Ref<engine::Button> watchVideoAdsButton;
  engine::Ref<engine::SceneObject> parkManagerPopup;
  // The price of the permanent boost, paid from the balance by BuyParkManager.
  double parkManagerPrice = 0;
  engine::Ref<engine::Button> purchaseButton;
  engine::Ref<engine::Label> purchasePriceText;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  // Timed boosts stop with this object: what they applied is undone at once.
  void OnDisabled() override;
  void OnDestroyed() override;

  // Grants the permanent boost; nothing more once it is owned.
  void PurchaseParkManager();
  // Pays parkManagerPrice and grants the permanent boost; nothing when the balance is short.
  void BuyParkManager();
  // A boost for `duration` seconds.
  void TemporalParkManager(float duration);
  void OpenPopup();
  void ClosePopup();

  bool Purchased() const { return purchased_; }
  // Timed boosts running now.
  int TemporalBoostCount() const { return static_cast<int>(running_.size()); }
  // Game seconds until the last running timed boost ends; 0 when none runs.
  double BoostSecondsLeft() const;

 private:
  // What one boost changed, so that its end undoes exactly that.
  struct Applied {
    std::vector<engine::Ref<ChipFactory>> factories;
    std::vector<engine::Ref<engine::NavAgent>> agents;
    bool revenueScaled = false;
    double endsAt = 0;  // game time
  };
  Applied Apply();
  void Undo(const Applied& applied);
  engine::Routine TemporalBoost(float duration);
  void RefreshButtons();

  bool purchased_ = false;
  std::vector<std::shared_ptr<Applied>> running_;  // the timed boosts now running
  int hideListener_ = 0;
  inline static engine::Ref<ParkManager> instance;
};

}  // namespace park
