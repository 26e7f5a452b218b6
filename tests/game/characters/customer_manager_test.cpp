/*
 * Checks that the customer manager's variant number runs through the templates except the last and
 * then starts again at 0, and that a single template is simply used every time.
 */
#include "game/stacks/customer_manager.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"

namespace park {
namespace {

// Hands out `visitors` variants the way visitors take them: read, then advance.
std::vector<int> Rotation(CustomerManager& m, int visitors) {
  std::vector<int> got;
  for (int i = 0; i < visitors; ++i) {
    got.push_back(m.PrefabVariantNumber());
    m.PrefabVariantNumber(m.PrefabVariantNumber() + 1);
  }
  return got;
}

TEST(CustomerManagerTest, TemplateRotationSkipsTheLastTemplate) {
  engine::App app;
  auto* templates = app.scene().CreateObject("Templates");
  templates->SetActive(false);
  auto* m = app.scene().CreateObject("Customers")->AddComponent<CustomerManager>();
  EXPECT_EQ(CustomerManager::Instance.Get(), m);

  struct Case {
    int templates;
    std::vector<int> expected;
  };
  // With three templates, advancing from 1 asks for 2, the last one, so the number goes back to 0.
  // With two, 1 is already the last, so 0 repeats.
  const Case cases[] = {
      {1, {0, 0, 0, 0}},
      {2, {0, 0, 0, 0}},
      {3, {0, 1, 0, 1, 0}},
      {4, {0, 1, 2, 0, 1}},
  };
  for (const Case& c : cases) {
    m->_customerPrefabs.clear();
    for (int i = 0; i < c.templates; ++i)
      m->_customerPrefabs.emplace_back(app.scene().CreateObject("Visitor" + std::to_string(i), &templates->transform()));
    // One manager serves all the cases, so the number left by the previous case has to be cleared.
    m->_prefabVariantNumber = 0;
    EXPECT_EQ(Rotation(*m, static_cast<int>(c.expected.size())), c.expected) << c.templates << " templates";
  }
}

}  // namespace
}  // namespace park
