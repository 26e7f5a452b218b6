// The text faces: titles and numbers in the rounded face, body text in DejaVu, and a title face
// that cannot be read leaves titles in the body face after one warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/font.hpp"
#include "engine/core/log.hpp"

namespace {
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kComfortaa = "/usr/share/fonts/truetype/comfortaa/";

bool Have(const std::string& path) { return std::filesystem::exists(path); }

TEST(FontTest, TitlesUseTheRoundedFaceWhenItIsThere) {
  if (!Have(kDejaVu + "DejaVuSans.ttf") || !Have(kComfortaa + "Comfortaa-Regular.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core and fonts-comfortaa are needed";
  client::Font font;
  std::string error;
  engine::LogCapture log;
  ASSERT_TRUE(font.Load(kDejaVu + "DejaVuSans.ttf", kDejaVu + "DejaVuSans-Bold.ttf", error, kComfortaa + "Comfortaa-Regular.ttf",
                        kComfortaa + "Comfortaa-Bold.ttf"))
      << error;
  EXPECT_TRUE(font.hasTitleFace());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
  // Different faces measure differently; the body face is what it was.
  float bodyM = font.Advance(U'm', false), titleM = font.Advance(U'm', false, true);
  EXPECT_NE(bodyM, titleM);
  EXPECT_NE(font.Advance(U'm', true, true), titleM) << "bold titles use the bold rounded face";
  EXPECT_TRUE(font.Get(U'8', true, true).visible);
}

TEST(FontTest, AMissingTitleFaceFallsBackToTheBodyFaceWithOneWarning) {
  if (!Have(kDejaVu + "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is needed";
  client::Font font;
  std::string error;
  engine::LogCapture log;
  ASSERT_TRUE(font.Load(kDejaVu + "DejaVuSans.ttf", kDejaVu + "DejaVuSans-Bold.ttf", error, "/nonexistent/Title.ttf", ""))
      << error;
  EXPECT_FALSE(font.hasTitleFace());
  // Titles drawn many times, bold or not, measure and draw as body text and warn no more.
  for (char32_t cp : std::u32string(U"Daily quests 1234567890")) {
    EXPECT_EQ(font.Advance(cp, false, true), font.Advance(cp, false));
    EXPECT_EQ(font.Advance(cp, true, true), font.Advance(cp, true));
    const client::Font::Glyph& title = font.Get(cp, true, true);
    const client::Font::Glyph& body = font.Get(cp, true, false);
    EXPECT_EQ(title.u0, body.u0);
  }
  EXPECT_EQ(font.descent(true), font.descent(false));
  ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "/nonexistent/Title.ttf"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "titles and numbers use the body face"));
}
}  // namespace
