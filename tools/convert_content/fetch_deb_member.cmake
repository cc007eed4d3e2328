# Script mode: takes one file out of a Debian package without installing it.
# -DPACKAGE=<name> -DMEMBER=<path in the package, e.g. ./usr/share/...> -DOUT=<file> -DWORK=<dir>
# The package is fetched with apt-get download into WORK, the member unpacked, and the .deb
# removed again; a gzipped member is written out unzipped.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND apt-get download ${PACKAGE} WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
file(GLOB deb ${WORK}/*.deb)
if(NOT rc EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "apt-get download ${PACKAGE} failed: ${err}")
endif()
execute_process(COMMAND dpkg-deb --fsys-tarfile ${deb}
  COMMAND tar -x -C ${WORK} ${MEMBER}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/${MEMBER})
  message(FATAL_ERROR "${MEMBER} is not in ${deb}")
endif()
if(MEMBER MATCHES "\\.gz$")
  execute_process(COMMAND gzip -dc ${WORK}/${MEMBER} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE rc)
else()
  file(COPY_FILE ${WORK}/${MEMBER} ${OUT}.tmp)
endif()
file(RENAME ${OUT}.tmp ${OUT})
file(REMOVE_RECURSE ${WORK})
