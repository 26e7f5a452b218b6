/*
 * Checks the throwing, rotation, random-point and weighted-choice helpers against results worked
 * out by hand. The throw tests fly the returned velocity through plain projectile motion and look
 * at where it lands, so they do not repeat the helper's own formula. A zero vector stands for a
 * throw that cannot be made, and -1 for a choice that matches nothing. The last test changes the
 * physics world's gravity to show that the throw follows it.
 */
#include "game/characters/high_school_physic_helper.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.hpp"

namespace park {
namespace {

namespace H = HighSchoolPhysicHelper;
using engine::Vec3;

// The angle above the horizontal plane, from the height against the length of the x and z parts.
// atan2 keeps it defined for a vertical vector, where that length is zero.
float ElevationDegrees(const Vec3& v) {
  return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * engine::kRad2Deg;
}

// Where a projectile launched from `from` with `v` crosses the launch height again.
Vec3 LandingPoint(const Vec3& from, const Vec3& v) {
  const float t = 2 * v.y / H::kGravity;
  return from + Vec3(v.x * t, 0, v.z * t);
}

TEST(HighSchoolPhysicHelperTest, SkewThrowAtGivenSpeedHasBothArcs) {
  const Vec3 from(1, 0, 2), to(11, 0, 2);
  const Vec3 low = H::GetAngleThrow_SkewThrow(from, to, 10, Vec3(0, 1, 0), true);
  const Vec3 high = H::GetAngleThrow_SkewThrow(from, to, 10, Vec3(0, 1, 0), false);
  // The range formula gives sin(2a) = g * distance / speed^2 = 9.81 * 10 / 100 = 0.981, so 2a is
  // 78.8 or 101.2 degrees and the two arcs rise at 39.4 and 50.6.
  EXPECT_NEAR(ElevationDegrees(low), 39.4f, 0.1f);
  EXPECT_NEAR(ElevationDegrees(high), 50.6f, 0.1f);
  EXPECT_NEAR(engine::Magnitude(low), 10, 1e-4);
  EXPECT_NEAR(engine::Magnitude(high), 10, 1e-4);
  for (const Vec3& v : {low, high}) {
    const Vec3 land = LandingPoint(from, v);
    EXPECT_NEAR(land.x, to.x, 1e-3);
    EXPECT_NEAR(land.z, to.z, 1e-3);
  }
}

TEST(HighSchoolPhysicHelperTest, SkewThrowOutOfReachIsZero) {
  // At speed 5 the longest level throw is 25 / 9.81, about 2.5 units, far short of 30.
  EXPECT_EQ(H::GetAngleThrow_SkewThrow(Vec3(0), Vec3(0, 0, 30), 5, Vec3(0, 1, 0), true), Vec3(0));
  // Straight above: no horizontal direction to turn.
  EXPECT_EQ(H::GetAngleThrow_SkewThrow(Vec3(0), Vec3(0, 1, 0), 10, Vec3(0, 1, 0), true), Vec3(0));
}

TEST(HighSchoolPhysicHelperTest, VelocityAtGivenElevationLandsOnTarget) {
  const Vec3 from(0, 0, 0), to(0, 3, 8);  // the target's height is ignored
  const Vec3 v = H::GetVelocity_SkewThrow(from, to, 45, Vec3(0, 1, 0));
  EXPECT_NEAR(ElevationDegrees(v), 45, 1e-3);
  EXPECT_NEAR(LandingPoint(from, v).z, 8, 1e-3);
  // Elevations of 120 and 0 degrees have no forward arc that leaves the ground and comes back to
  // it, so both give zero.
  EXPECT_EQ(H::GetVelocity_SkewThrow(from, to, 120, Vec3(0, 1, 0)), Vec3(0));
  EXPECT_EQ(H::GetVelocity_SkewThrow(from, to, 0, Vec3(0, 1, 0)), Vec3(0));
}

TEST(HighSchoolPhysicHelperTest, RotationVectorKeepsLength) {
  const Vec3 r = H::RotationVector(Vec3(2, 0, 0), 90, Vec3(0, 1, 0));
  EXPECT_NEAR(engine::Magnitude(r), 2, 1e-5);
  EXPECT_NEAR(r.x, 0, 1e-5);
  // Only the size of z is checked, which leaves the turning direction open.
  EXPECT_NEAR(std::fabs(r.z), 2, 1e-5);
  EXPECT_EQ(H::RotationVector(Vec3(0), 30, Vec3(0, 1, 0)), Vec3(0));
}

TEST(HighSchoolPhysicHelperTest, CirclePointsLieInThePlane) {
  engine::Random::Seed(7);
  // The normal has length 2 on purpose: the radius must come out as 4 whatever the normal's
  // length.
  const Vec3 centre(1, 2, 3), normal(0, 0, 2);
  for (int i = 0; i < 200; ++i) {
    const Vec3 on = H::RandomPositionOnPlaneCircle(centre, 4, normal);
    EXPECT_NEAR(engine::Magnitude(on - centre), 4, 1e-4);
    EXPECT_NEAR(on.z, centre.z, 1e-4);
    const Vec3 inside = H::RandomPositionInsideOnPlaneCircle(centre, 4, normal);
    const float d = engine::Magnitude(inside - centre);
    // Points inside the circle keep at least 0.1 from the centre; the small margin is for float
    // rounding.
    EXPECT_GE(d, 0.1f - 1e-4f);
    EXPECT_LE(d, 4 + 1e-4f);
    EXPECT_NEAR(inside.z, centre.z, 1e-4);
  }
}

TEST(HighSchoolPhysicHelperTest, ZeroNormalGivesTheCentre) {
  EXPECT_EQ(H::RandomPositionOnPlaneCircle(Vec3(1, 2, 3), 4, Vec3(0)), Vec3(1, 2, 3));
  EXPECT_EQ(H::RandomPositionInsideOnPlaneCircle(Vec3(1, 2, 3), 4, Vec3(0)), Vec3(1, 2, 3));
}

TEST(HighSchoolPhysicHelperTest, WeightedIndex) {
  // The weights are added up in order and the first running total that reaches p wins, the
  // boundary included: with {30, 70}, p = 30 gives 0 and 30.5 gives 1. With {20, 20} the total of
  // 40 never reaches 50, hence -1.
  struct Case {
    std::vector<float> weights;
    float p;
    int index;
  };
  const Case cases[] = {
      {{30, 70}, 30, 0}, {{30, 70}, 30.5f, 1}, {{30, 70}, 0, 0}, {{30, 70}, 100, 1},
      {{20, 20}, 50, -1}, {{}, 10, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(H::IndexWithRate(c.weights, c.p), c.index) << "p = " << c.p;

  engine::Random::Seed(3);
  for (int i = 0; i < 100; ++i) {
    // These weights add up to 100, so a draw from 0 to 100 finds an entry and -1 cannot come up.
    const int k = H::RandomWithRate({10, 40, 50});
    EXPECT_GE(k, 0);
    EXPECT_LE(k, 2);
  }
}

}  // namespace
}  // namespace park

#include "engine/app/app.hpp"
#include "engine/physics/physics_world.hpp"

namespace park {
namespace {

TEST(HighSchoolPhysicHelperTest, VelocityAtGivenElevationFollowsThePhysicsGravity) {
  engine::App app;
  // Set before the throw is computed. With gravity 9.81 the same throw would need a squared speed
  // of about 78.5 and not 32.
  app.physics().SetGravity(engine::Vec3(0, -4, 0));
  const engine::Vec3 v = HighSchoolPhysicHelper::GetVelocity_SkewThrow(engine::Vec3(0), engine::Vec3(8, 0, 0), 45,
                                                                       engine::Vec3(0, 1, 0));
  // Range x = s^2 sin(2a) / g: s^2 = 8 * 4.
  EXPECT_NEAR(engine::SqrMagnitude(v), 32, 1e-3);
}

}  // namespace
}  // namespace park
