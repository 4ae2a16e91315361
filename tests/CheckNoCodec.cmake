# Fails when the client executable carries symbols of the payload codec.
execute_process(COMMAND nm -C ${TARGET_FILE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${TARGET_FILE}")
endif()
if(symbols MATCHES "wz3::codec::")
  message(FATAL_ERROR "the client links the game payload codec")
endif()
