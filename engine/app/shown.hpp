#pragma once

namespace engine {

// Whether the current app's frames become pictures: drawing is on and a renderer is attached
// (App::onRender). Work done only for the picture (particles, motion of visuals) runs only
// then, so headless runs and the away run spend nothing on it.
bool FramesShown();

}  // namespace engine
