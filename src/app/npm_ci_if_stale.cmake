# cmake -DDIR=<folder with package-lock.json> -DNPM=<npm> -DSTAMP=<file> -P npm_ci_if_stale.cmake
#
# Installs the folder's npm packages exactly as locked, unless node_modules is
# already newer than the lock file (scripts/deps.sh usually did it just before).
if(NOT EXISTS "${DIR}/node_modules/.package-lock.json"
   OR "${DIR}/package-lock.json" IS_NEWER_THAN "${DIR}/node_modules/.package-lock.json")
  message(STATUS "npm ci in ${DIR}")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # Once more: a cache shared with another npm run can hand over a tarball half written.
    execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                    WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE result)
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${DIR}")
  endif()
endif()
file(TOUCH "${STAMP}")
