wz3_test_suite(codec LINKS wz3_payload_codec)
