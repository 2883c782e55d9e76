# The browser build (configured with emcmake): the same engine, game and script runner as the
# native build, with the browser's backends (platform/*/web/) in place of the native ones
# (platform/*/sdl/, sqlite/, tbb/), WebGL2 through the GL renderer and no worker threads or
# SQLite. Bullet comes prebuilt for WebAssembly (scripts/web-bullet); the header-only libraries
# come from the Debian packages, through a folder of links that shows the compiler those and
# nothing else of /usr/include.
set(CK_BULLET_WEB "" CACHE PATH "Bullet built for WebAssembly (the prefix scripts/web-bullet prints)")
if(NOT EXISTS "${CK_BULLET_WEB}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "CK_BULLET_WEB must name the prefix scripts/web-bullet prints")
endif()

set(CK_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page goes: index.html, .js, .wasm, fonts")

set(CK_WEB_INCLUDE ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${CK_WEB_INCLUDE})
foreach(dir spdlog fmt nlohmann glm stb)
  file(CREATE_LINK /usr/include/${dir} ${CK_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

# A phone downloads the program: it is optimised for size, not speed (the game's own frame is a
# small part of a browser's frame; the pixels are the rest).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -flto -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -flto -DNDEBUG")
# Exceptions are caught where the code says so (script replies, bad saves), as in the native build.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_compile_definitions(SPDLOG_HEADER_ONLY FMT_HEADER_ONLY CK_NO_TBB)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-compat ${CK_WEB_INCLUDE} ${CK_WEB_INCLUDE}/stb ${CK_BULLET_WEB}/include/bullet)

file(GLOB_RECURSE CK_WEB_SOURCES CONFIGURE_DEPENDS platform/*.cpp game/*.cpp)
# The native backends each sit in a folder of their own: the desktop window and sound
# (sdl/), the SQLite store (sqlite/) and the TBB job scheduler (tbb/).
list(FILTER CK_WEB_SOURCES EXCLUDE REGEX "/platform/[a-z]+/(sdl|sqlite|tbb)/")
list(APPEND CK_WEB_SOURCES
  app/script/game_state.cpp app/record/recording.cpp app/script/script_runner.cpp
  app/script/line_limits.cpp app/values/values_document.cpp
  app/record/session_recorder.cpp
  app/web/web_main.cpp)

add_executable(chromakeep ${CK_WEB_SOURCES})
target_include_directories(chromakeep PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(chromakeep PRIVATE CK_AD_KEY="${CK_AD_KEY}")
target_link_libraries(chromakeep PRIVATE
  ${CK_BULLET_WEB}/lib/libBulletDynamics.a
  ${CK_BULLET_WEB}/lib/libBulletCollision.a
  ${CK_BULLET_WEB}/lib/libLinearMath.a)
target_link_options(chromakeep PRIVATE
  -fwasm-exceptions
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMALLOC=emmalloc
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ck_command,_ck_screen_point_of,_ck_take_frame_times,_ck_take_picture,_ck_ui_rects
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,addRunDependency,removeRunDependency,HEAPU8)
set_target_properties(chromakeep PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CK_WEB_OUT})
# The page and the fonts it draws text with, beside the program; copied again when they change.
set(CK_WEB_PAGE_FILES
  ${CMAKE_SOURCE_DIR}/app/web/manifest.webmanifest:${CK_WEB_OUT}/manifest.webmanifest)
set(CK_WEB_PAGE_OUTPUTS "")
foreach(pair ${CK_WEB_PAGE_FILES})
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${to} DEPENDS ${from}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to})
  list(APPEND CK_WEB_PAGE_OUTPUTS ${to})
endforeach()
# The fonts cut to what the game writes (plain ASCII, and the result screen's and the upgrade
# cards' times sign, dash and arrow; the page's own adds the ellipsis), with Debian's fonttools:
# 13 KB each instead of 740.
set(CK_WEB_GLYPHS "U+0020-007E,U+00A0,U+00D7,U+2014,U+2026,U+2192")
# Debian's own Python, which has the fonttools package (another python3 may come first on PATH).
set(CK_PYTHON /usr/bin/python3)
foreach(font DejaVuSans DejaVuSans-Bold)
  set(to ${CK_WEB_OUT}/fonts/${font}.ttf)
  add_custom_command(OUTPUT ${to} DEPENDS /usr/share/fonts/truetype/dejavu/${font}.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CK_WEB_OUT}/fonts
    COMMAND ${CK_PYTHON} -m fontTools.subset /usr/share/fonts/truetype/dejavu/${font}.ttf
      --unicodes=${CK_WEB_GLYPHS} --layout-features=kern --no-hinting --drop-tables+=FFTM
      --output-file=${to})
  list(APPEND CK_WEB_PAGE_OUTPUTS ${to})
endforeach()
add_custom_target(web_page ALL DEPENDS ${CK_WEB_PAGE_OUTPUTS})

# The page's icons, painted at build time by the game's own picture code: a small program of its
# own, compiled for node, that writes them into the page's folder.
add_executable(page_icons app/web/page_icons.cpp platform/picture/paint.cpp
  platform/picture/pictures.cpp platform/picture/texture.cpp)
target_include_directories(page_icons PRIVATE ${CMAKE_SOURCE_DIR})
# Compiled at once from the file: the old runtime would fetch() a file path under a newer node.
target_link_options(page_icons PRIVATE -fwasm-exceptions -sENVIRONMENT=node -sNODERAWFS=1
  -sWASM_ASYNC_COMPILATION=0
  -sALLOW_MEMORY_GROWTH=1)
set_target_properties(page_icons PROPERTIES SUFFIX ".js")
set(CK_WEB_ICONS icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png favicon.png)
list(TRANSFORM CK_WEB_ICONS PREPEND ${CK_WEB_OUT}/)
add_custom_command(OUTPUT ${CK_WEB_ICONS} DEPENDS page_icons
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CK_WEB_OUT}
  COMMAND node $<TARGET_FILE:page_icons> ${CK_WEB_OUT})
add_custom_target(web_icons ALL DEPENDS ${CK_WEB_ICONS})

# Last, the page itself and its service worker, named after the content of everything above and
# of their own templates.
add_custom_command(OUTPUT ${CK_WEB_OUT}/index.html ${CK_WEB_OUT}/service-worker.js
  DEPENDS ${CK_WEB_PAGE_OUTPUTS} ${CK_WEB_ICONS} $<TARGET_FILE:chromakeep>
    ${CMAKE_SOURCE_DIR}/app/web/index.html ${CMAKE_SOURCE_DIR}/app/web/service_worker.js
    ${CMAKE_SOURCE_DIR}/scripts/web-offline
  COMMAND ${CK_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/web-offline ${CK_WEB_OUT}
    ${CMAKE_SOURCE_DIR}/app/web/index.html ${CMAKE_SOURCE_DIR}/app/web/service_worker.js)
add_custom_target(web_offline ALL DEPENDS ${CK_WEB_OUT}/index.html ${CK_WEB_OUT}/service-worker.js)
add_dependencies(web_offline chromakeep)
