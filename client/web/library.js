// JavaScript helpers SDL2's emscripten code calls by name without declaring them: pulled into
// the page through this entry's dependencies.
mergeInto(LibraryManager.library, {
  jp_sdl_helpers__deps: ['$dynCall', '$autoResumeAudioContext'],
  jp_sdl_helpers: function () {},
});
