# Small programs that the suites start as real processes.
add_executable(wz3-test-store-saver ${CMAKE_CURRENT_LIST_DIR}/StoreSaver.cpp)
target_link_libraries(wz3-test-store-saver PRIVATE wz3_shell)
