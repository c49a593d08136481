# The web build: engine/, game/ and app/ compiled to WebAssembly with emscripten, the browser as the
# platform (engine/backends/web, app/platform/WebPlatform). Output in the build folder:
# tarnwold.js + tarnwold.wasm and assets/ as plain files; web/package.py then packs the assets and
# writes the site into site/. See engine/backends/web/README.md.

include(ExternalProject)

set(TARNWOLD_WEB_OPT -O2)
add_compile_options(${TARNWOLD_WEB_OPT})

# stb (libstb-dev) through a folder holding only a link to it: the host's /usr/include itself would
# bring glibc's headers into the wasm build.
set(TARNWOLD_STB_INCLUDE ${CMAKE_BINARY_DIR}/stb-include)
file(MAKE_DIRECTORY ${TARNWOLD_STB_INCLUDE})
if(NOT EXISTS /usr/include/stb/stb_image.h)
  message(FATAL_ERROR "stb is missing: install libstb-dev")
endif()
file(CREATE_LINK /usr/include/stb ${TARNWOLD_STB_INCLUDE}/stb SYMBOLIC)

# --- the assets: the generator is a host tool, built natively in a nested build ----------------
set(TARNWOLD_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(TARNWOLD_HOST_ASSETS ${TARNWOLD_HOST_DIR}/assets)
ExternalProject_Add(host_assets
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${TARNWOLD_HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTARNWOLD_TESTS=OFF -DTARNWOLD_BENCH=OFF
             -DTARNWOLD_ASSET_OUTPUT_DIR=${TARNWOLD_HOST_ASSETS}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${TARNWOLD_HOST_DIR} --target assets
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TARNWOLD_HOST_DIR}/tools/assets.stamp)

# The host assets copied into assets/, with the font cut down to the characters the game can show
# when the page's subsetting script is there.
set(TARNWOLD_WEB_ASSETS ${CMAKE_BINARY_DIR}/assets)
set(TARNWOLD_WEB_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
set(TARNWOLD_FONT_SUBSET ${CMAKE_SOURCE_DIR}/web/font-subset.py)
set(TARNWOLD_SUBSET_COMMAND)
set(TARNWOLD_SUBSET_DEPENDS)
if(EXISTS ${TARNWOLD_FONT_SUBSET})
  find_program(TARNWOLD_PYTHON python3 REQUIRED)
  file(GLOB_RECURSE TARNWOLD_TEXT_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
       ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/app/*.h
       ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.h)
  set(TARNWOLD_SUBSET_COMMAND
      COMMAND ${TARNWOLD_PYTHON} ${TARNWOLD_FONT_SUBSET} --font ${TARNWOLD_HOST_ASSETS}/fonts/pixel.ttf
              --out ${TARNWOLD_WEB_ASSETS}/fonts/pixel.ttf --sources ${CMAKE_SOURCE_DIR})
  set(TARNWOLD_SUBSET_DEPENDS ${TARNWOLD_FONT_SUBSET} ${TARNWOLD_TEXT_SOURCES})
endif()
add_custom_command(
  OUTPUT ${TARNWOLD_WEB_ASSET_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TARNWOLD_WEB_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARNWOLD_HOST_ASSETS} ${TARNWOLD_WEB_ASSETS}
  ${TARNWOLD_SUBSET_COMMAND}
  COMMAND ${CMAKE_COMMAND} -E touch ${TARNWOLD_WEB_ASSET_STAMP}
  DEPENDS ${TARNWOLD_HOST_DIR}/tools/assets.stamp ${TARNWOLD_SUBSET_DEPENDS}
  COMMENT "Preparing the web build's assets"
  VERBATIM)
add_custom_target(web_assets ALL DEPENDS ${TARNWOLD_WEB_ASSET_STAMP})
add_dependencies(web_assets host_assets)

# --- the code -----------------------------------------------------------------------------------
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/backends/(sdl|web)/")
# The system browser starts programs: the browser has its own.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/services/SystemBrowser\\.cpp$")
# The ad stand-in is the desktop's, free of SDL.
list(APPEND ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/backends/sdl/DesktopAdService.cpp)
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${TARNWOLD_INCLUDE_engine})
target_compile_options(engine PRIVATE ${TARNWOLD_WARNINGS})

file(GLOB ENGINE_WEB_SOURCES CONFIGURE_DEPENDS engine/backends/web/*.cpp)
add_library(engine_web STATIC ${ENGINE_WEB_SOURCES})
target_link_libraries(engine_web PUBLIC engine)
target_include_directories(engine_web SYSTEM PRIVATE ${TARNWOLD_STB_INCLUDE})
target_compile_options(engine_web PRIVATE ${TARNWOLD_WARNINGS})
set(TARNWOLD_WEB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/engine/backends/web/library_tarnwold.js)
set(TARNWOLD_WEB_PRE_JS ${CMAKE_SOURCE_DIR}/engine/backends/web/pre.js)
target_link_options(engine_web INTERFACE --js-library ${TARNWOLD_WEB_JS_LIBRARY} --pre-js ${TARNWOLD_WEB_PRE_JS})

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${TARNWOLD_INCLUDE_game})
target_link_libraries(game PUBLIC engine)
target_compile_options(game PRIVATE ${TARNWOLD_WARNINGS})

file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX "/main\\.cpp$|/platform/(Headless|Window|Native)")
list(FILTER APP_SOURCES EXCLUDE REGEX "/platform/WebMain\\.cpp$")
add_library(app_core STATIC ${APP_SOURCES})
target_compile_options(app_core PRIVATE ${TARNWOLD_WARNINGS})
target_include_directories(app_core PUBLIC ${TARNWOLD_INCLUDE_app})
target_link_libraries(app_core PUBLIC game engine_web)

add_executable(tarnwold app/platform/WebMain.cpp)
target_link_libraries(tarnwold PRIVATE app_core)
target_compile_options(tarnwold PRIVATE ${TARNWOLD_WARNINGS})
add_dependencies(tarnwold web_assets)
target_link_options(tarnwold PRIVATE
  ${TARNWOLD_WEB_OPT}
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[]
  # The assets come in packages of their own, loaded beside the program (web/package.py makes them:
  # what the first frame needs, and the sounds after it).
  -sFORCE_FILESYSTEM=1)
set_target_properties(tarnwold PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${TARNWOLD_WEB_JS_LIBRARY};${TARNWOLD_WEB_PRE_JS}")

# The frame-time measurement (the busiest run frame on this renderer and on a minimal WebGL page).
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/web/CMakeLists.txt)
  add_subdirectory(bench/web)
endif()
