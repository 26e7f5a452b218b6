# The page: build-web/index.html with index.js, index.wasm and index.data (the content folder
# and the text fonts, preloaded into the page's file system).
set(web ${CMAKE_SOURCE_DIR}/client/web)
set_target_properties(jackpot-park PROPERTIES OUTPUT_NAME index SUFFIX .js)
# The page around the program is written here rather than by the linker: Debian's emscripten
# 3.1.6 fails when it minifies an HTML output.
file(READ ${web}/shell.html shell)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"index.js\"></script>" shell "${shell}")
file(WRITE ${CMAKE_BINARY_DIR}/index.html "${shell}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web}/shell.html)
set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${font_dir}/${font})
    message(FATAL_ERROR "The page needs ${font_dir}/${font} (Debian's fonts-dejavu-core)")
  endif()
endforeach()
# Titles and numbers; the game falls back to DejaVu without it, so a missing file is only a note.
set(title_font_dir /usr/share/fonts/truetype/comfortaa)
set(title_font_options "")
foreach(font Comfortaa-Regular.ttf Comfortaa-Bold.ttf)
  if(EXISTS ${title_font_dir}/${font})
    list(APPEND title_font_options "SHELL:--preload-file ${title_font_dir}/${font}@${title_font_dir}/${font}")
  else()
    message(STATUS "The page's titles use DejaVu: ${title_font_dir}/${font} is missing (Debian's fonts-comfortaa)")
  endif()
endforeach()
target_link_options(jackpot-park PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=[_main,_jp_web_page_hidden,_jp_web_button_center]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]"
  # SDL's audio resumes the browser's sound on the first tap and calls back through dynCall.
  "SHELL:--js-library ${web}/library.js" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[jp_sdl_helpers]"
  # SHELL: keeps each flag with its value (CMake folds repeated options into one otherwise).
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf"
  ${title_font_options})
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET jackpot-park APPEND PROPERTY LINK_DEPENDS ${content_files} ${web}/library.js)
