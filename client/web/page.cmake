# The page: build-web/index.html with index.js, index.wasm and index.data (the content folder
# and the text fonts, preloaded into the page's file system).
set(web ${CMAKE_SOURCE_DIR}/client/web)
set_target_properties(jackpot-park PROPERTIES OUTPUT_NAME index SUFFIX .html)
set(font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${font_dir}/${font})
    message(FATAL_ERROR "The page needs ${font_dir}/${font} (Debian's fonts-dejavu-core)")
  endif()
endforeach()
target_link_options(jackpot-park PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=[_main,_jp_web_page_hidden,_jp_web_button_center]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,ccall]"
  --shell-file ${web}/shell.html
  --preload-file ${CMAKE_SOURCE_DIR}/content@/content
  --preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf
  --preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf)
set_property(TARGET jackpot-park APPEND PROPERTY LINK_DEPENDS ${web}/shell.html)
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET jackpot-park APPEND PROPERTY LINK_DEPENDS ${content_files})
