# The running-game guard (natively with a list of processes of its own) and, in the Windows build,
# the real window driven in-process under Wine.
zt_add_test(guard_test guard_test.cpp LIBS zt_shell_core)
if(WIN32)
    # With the editor's resources: its icon, and the manifest that asks for common controls 6.
  zt_add_test(window_win32_test window_win32_test.cpp ${PROJECT_SOURCE_DIR}/res/zentravo.rc
              LIBS zt_shell_win32)
endif()
