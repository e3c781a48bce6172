# cmake -P MavenRepository.cmake: lays out one release of one artifact in a
# Maven repository, as a build or install can read it offline:
# REPOSITORY/GROUP(as folders)/ARTIFACT/VERSION/ARTIFACT-VERSION[-classifier].ext,
# each with its .sha1 and .md5, and the artifact's maven-metadata.xml.
# Takes REPOSITORY, GROUP, ARTIFACT, VERSION, POM, JAR, SOURCES_JAR, JAVADOC_JAR.
string(REPLACE "." "/" group_path "${GROUP}")
set(artifact_dir "${REPOSITORY}/${group_path}/${ARTIFACT}")
set(release_dir "${artifact_dir}/${VERSION}")
set(base "${ARTIFACT}-${VERSION}")
file(REMOVE_RECURSE "${artifact_dir}")
file(MAKE_DIRECTORY "${release_dir}")

function(with_checksums file)
  foreach(algorithm SHA1 MD5)
    file(${algorithm} "${file}" sum)
    string(TOLOWER ${algorithm} extension)
    file(WRITE "${file}.${extension}" "${sum}")
  endforeach()
endfunction()

foreach(pair "${POM}|.pom" "${JAR}|.jar" "${SOURCES_JAR}|-sources.jar" "${JAVADOC_JAR}|-javadoc.jar")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 suffix)
  file(COPY_FILE "${source}" "${release_dir}/${base}${suffix}")
  with_checksums("${release_dir}/${base}${suffix}")
endforeach()

file(WRITE "${artifact_dir}/maven-metadata.xml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<metadata>
  <groupId>${GROUP}</groupId>
  <artifactId>${ARTIFACT}</artifactId>
  <versioning>
    <latest>${VERSION}</latest>
    <release>${VERSION}</release>
    <versions>
      <version>${VERSION}</version>
    </versions>
  </versioning>
</metadata>
")
with_checksums("${artifact_dir}/maven-metadata.xml")
