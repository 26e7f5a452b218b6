// Every program the client builds compiles as desktop GLSL 3.30 and, with only its version line
// changed, as GLSL ES 3.00 for the browser (checked by glslang's reference compiler), and links
// on the machine's own OpenGL.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/gl.hpp"
#include "client/shaders.hpp"
#include "client/window.hpp"

namespace {

namespace fs = std::filesystem;

// The shell returns a nonzero status when the command can't be found, so a missing tool and a
// failing one both count as absent. The redirect keeps the version text out of the test log.
bool HaveValidator() { return std::system("glslangValidator --version > /dev/null 2>&1") == 0; }

// glslang's verdict on one stage: "" when it compiles, else what it said.
std::string Validate(const fs::path& file, const std::string& text) {
  {
    // The inner block closes the stream, which flushes the text to disk before the validator opens
    // the file.
    std::ofstream out(file);
    out << text;
  }
  // The validator picks the shader stage from the file's extension, so callers must name the file
  // .vert or .frag. Standard error is merged in because popen reads only standard output.
  const std::string command = "glslangValidator '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "cannot run glslangValidator";
  std::string said;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe.get())) said += buf;
  // The status comes only from pclose, so ownership is released first; otherwise the deleter would
  // close the same pipe a second time.
  const int status = pclose(pipe.release());
  return status == 0 ? "" : said;
}

TEST(ShaderTest, EveryProgramCompilesAsDesktopGlslAndAsGlslEs) {
  if (!HaveValidator()) GTEST_SKIP() << "glslangValidator is missing (Debian package glslang-tools; make deps installs it)";
  const fs::path dir = fs::temp_directory_path() / ("jp-shaders-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int n = 0;
  for (const client::shaders::Program& p : client::shaders::AllPrograms()) {
    struct Stage {
      const char* ext;
      const std::string& text;
    };
    for (const Stage& stage : {Stage{"vert", p.vertex}, Stage{"frag", p.fragment}}) {
      // With a start position of 0, rfind can match only at the very beginning, which makes this a
      // prefix test.
      ASSERT_EQ(stage.text.rfind(client::shaders::kDesktopVersion, 0), 0u) << p.name << " starts with the desktop version line";
      const std::string es = client::shaders::ForGlslEs(stage.text);
      EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u) << p.name;
      // One number is used per stage, so the first program writes 0.vert and 0-es.vert, then
      // 1.frag and 1-es.frag.
      const std::string id = std::to_string(n++);
      EXPECT_EQ(Validate(dir / (id + "." + stage.ext), stage.text), "") << p.name << " (" << stage.ext << ", GLSL 3.30)";
      EXPECT_EQ(Validate(dir / (id + "-es." + stage.ext), es), "") << p.name << " (" << stage.ext << ", GLSL ES 3.00)";
    }
  }
  fs::remove_all(dir);
}

TEST(ShaderTest, EveryProgramLinksOnThisMachine) {
  client::Window window;
  std::string error;
  if (!window.Open("shader test", 64, 64, true, false, error))
    GTEST_SKIP() << "no OpenGL 3.3 context can be created here (" << error << ")";
  for (const client::shaders::Program& p : client::shaders::AllPrograms()) {
    client::Shader shader;
    EXPECT_TRUE(shader.Build(p.vertex.c_str(), p.fragment.c_str(), error)) << p.name << ": " << error;
  }
}

}  // namespace
