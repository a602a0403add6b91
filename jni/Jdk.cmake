# The JDK for the JNI parts: javac, and the JNI headers and libjvm of the same
# JDK. Sets LUNETTA_JDK_FOUND and, when found, the JNI::JNI (headers) and
# JNI::JVM (libjvm) targets in the including directory.
#
# FindJNI does not find Debian's JDKs unless JAVA_HOME is set, so without one
# JAVA_HOME is taken from where javac really lives.
find_package(Java 1.8 COMPONENTS Development QUIET)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME} AND Java_JAVAC_EXECUTABLE)
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _lunetta_javac)
  cmake_path(GET _lunetta_javac PARENT_PATH _lunetta_jdk_bin)
  cmake_path(GET _lunetta_jdk_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI QUIET COMPONENTS JVM)
if(Java_FOUND AND JNI_FOUND)
  set(LUNETTA_JDK_FOUND TRUE)
else()
  set(LUNETTA_JDK_FOUND FALSE)
endif()
