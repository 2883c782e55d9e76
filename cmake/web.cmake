# The browser build (configured with emcmake): the same engine, game and script runner as the
# native build, with the browser's backends (platform/*/web/), WebGL2 through the GL renderer and
# no worker threads or SQLite. Bullet comes prebuilt for WebAssembly (scripts/web-bullet); the
# header-only libraries come from the Debian packages, through a folder of links that shows the
# compiler those and nothing else of /usr/include.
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

# Exceptions are caught where the code says so (script replies, bad saves), as in the native build.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_compile_definitions(SPDLOG_HEADER_ONLY FMT_HEADER_ONLY CK_NO_TBB)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-compat ${CK_WEB_INCLUDE} ${CK_WEB_INCLUDE}/stb ${CK_BULLET_WEB}/include/bullet)

file(GLOB_RECURSE CK_WEB_SOURCES CONFIGURE_DEPENDS platform/*.cpp game/*.cpp)
list(FILTER CK_WEB_SOURCES EXCLUDE REGEX "/platform/[a-z]+/sdl/")
list(REMOVE_ITEM CK_WEB_SOURCES
  ${CMAKE_SOURCE_DIR}/platform/jobs/job_scheduler.cpp
  ${CMAKE_SOURCE_DIR}/platform/storage/key_value_store.cpp
  ${CMAKE_SOURCE_DIR}/platform/storage/record_checksum.cpp
  ${CMAKE_SOURCE_DIR}/platform/storage/store_connection.cpp
  ${CMAKE_SOURCE_DIR}/platform/storage/store_file.cpp)
list(APPEND CK_WEB_SOURCES
  app/script/game_state.cpp app/record/recording.cpp app/script/script_runner.cpp
  app/record/session_recorder.cpp app/values/values_document.cpp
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
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ck_command,_ck_screen_point_of,_ck_take_frame_times
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,addRunDependency,removeRunDependency)
set_target_properties(chromakeep PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CK_WEB_OUT})
# The page and the fonts it draws text with, beside the program; copied again when they change.
set(CK_WEB_PAGE_FILES
  ${CMAKE_SOURCE_DIR}/app/web/index.html:${CK_WEB_OUT}/index.html
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:${CK_WEB_OUT}/fonts/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:${CK_WEB_OUT}/fonts/DejaVuSans-Bold.ttf)
set(CK_WEB_PAGE_OUTPUTS "")
foreach(pair ${CK_WEB_PAGE_FILES})
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${to} DEPENDS ${from}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to})
  list(APPEND CK_WEB_PAGE_OUTPUTS ${to})
endforeach()
add_custom_target(web_page ALL DEPENDS ${CK_WEB_PAGE_OUTPUTS})
