# A private PostgreSQL cluster for the tests that need a server: started by
# the test postgres.start, stopped by postgres.stop, in a folder of this
# build (each build folder its own cluster), reached through a Unix socket
# only. A test gets it with
#   qelta_add_test(... PROPERTIES ${QELTA_POSTGRES_TEST_PROPERTIES})
# which orders it after the start and hands it QELTA_TEST_POSTGRES_URI.
# Without a server installed the list is empty and such tests skip (or
# fail, with QELTA_REQUIRE_POSTGRES=1).
set(QELTA_POSTGRES_TEST_PROPERTIES "")
file(GLOB qelta_initdb /usr/lib/postgresql/*/bin/initdb)
if(NOT qelta_initdb)
  message(STATUS "no PostgreSQL server installed: the tests against one will skip")
  return()
endif()

set(qelta_pg_port 54329)
set(qelta_pg_dir ${CMAKE_BINARY_DIR}/postgres)
# A socket's path has room for about 100 characters.
string(LENGTH "${qelta_pg_dir}/.s.PGSQL.${qelta_pg_port}" qelta_pg_socket_length)
if(qelta_pg_socket_length GREATER 100)
  string(SHA1 qelta_pg_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${qelta_pg_hash}" 0 12 qelta_pg_hash)
  set(qelta_pg_dir /tmp/qelta-pg-${qelta_pg_hash})
endif()

set(qelta_pg_script ${CMAKE_CURRENT_SOURCE_DIR}/support/postgres_cluster.sh)
add_test(NAME postgres.start COMMAND bash ${qelta_pg_script} start ${qelta_pg_dir} ${qelta_pg_port})
add_test(NAME postgres.stop COMMAND bash ${qelta_pg_script} stop ${qelta_pg_dir})
set_tests_properties(postgres.start PROPERTIES FIXTURES_SETUP postgres TIMEOUT 120)
set_tests_properties(postgres.stop PROPERTIES FIXTURES_CLEANUP postgres TIMEOUT 120)

set(QELTA_POSTGRES_TEST_PROPERTIES
  FIXTURES_REQUIRED postgres
  ENVIRONMENT "QELTA_TEST_POSTGRES_URI=postgresql:///qelta_test?host=${qelta_pg_dir}&port=${qelta_pg_port}&user=qelta")
