# The Windows build's programs (tests, uxexport.exe, benchmarks) run under
# Wine where it can run 32-bit Windows programs: a kernel that executes
# 32-bit code and Debian's wine32. Every program goes through one wrapper,
# ux-wine in the build tree, which uses the build's own Wine prefix
# (created once, at the first configure, by the probe below) and an X server
# for dialogs (xvfb-run when no display is set).
# UX_WINE_RUNS tells the rest of the build; ux-run-mode.txt says which way the
# tests run, or why they do not.
set(UX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(UX_WINE_WRAPPER ${CMAKE_BINARY_DIR}/ux-wine)
find_program(UX_WINE wine)
file(WRITE ${UX_WINE_WRAPPER} "#!/bin/sh
# Runs a 32-bit Windows program of this build under Wine, in the build's prefix.
export WINEPREFIX='${UX_WINE_PREFIX}'
export WINEARCH=win32
export WINEDEBUG=\${WINEDEBUG:--all}
export WINEDLLOVERRIDES='mscoree,mshtml='
if [ -z \"\${DISPLAY:-}\" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a '${UX_WINE}' \"\$@\"
fi
exec '${UX_WINE}' \"\$@\"
")
file(CHMOD ${UX_WINE_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(NOT DEFINED UX_WINE_RUNS OR NOT EXISTS ${UX_WINE_PREFIX})
  set(reason "")
  if(NOT UX_WINE)
    set(reason "wine is not installed")
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${UX_WINE_WRAPPER})
    try_run(ux_wine_run ux_wine_compiled
      SOURCE_FROM_CONTENT probewin.c "int main(void) { return sizeof(void *) == 4 ? 0 : 1; }"
      NO_CACHE RUN_OUTPUT_VARIABLE ux_wine_output)
    if(NOT ux_wine_compiled)
      set(reason "the MinGW-w64 compiler cannot build a program")
    elseif(NOT "${ux_wine_run}" STREQUAL "0")
      set(reason "Wine cannot run 32-bit Windows programs on this machine (this kernel does not execute 32-bit code, or wine32 is missing; the probe answered ${ux_wine_run})")
    endif()
  endif()
  if(reason STREQUAL "")
    set(UX_WINE_RUNS ON CACHE BOOL "Wine runs this build's 32-bit Windows programs" FORCE)
    set(UX_WINE_REASON "" CACHE INTERNAL "")
  else()
    set(UX_WINE_RUNS OFF CACHE BOOL "Wine runs this build's 32-bit Windows programs" FORCE)
    set(UX_WINE_REASON "${reason}" CACHE INTERNAL "")
  endif()
endif()

if(UX_WINE_RUNS)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UX_WINE_WRAPPER})
  set(UX_EMULATOR ${UX_WINE_WRAPPER})
  message(STATUS "32-bit Windows programs run under Wine")
  file(WRITE ${CMAKE_BINARY_DIR}/ux-run-mode.txt "under Wine\n")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
  set(UX_EMULATOR "")
  message(STATUS "32-bit Windows programs do not run here: ${UX_WINE_REASON}")
  file(WRITE ${CMAKE_BINARY_DIR}/ux-run-mode.txt "not run: ${UX_WINE_REASON}\n")
endif()
