#!/usr/bin/env bash
# check_maven.sh BUILD_DIR GROUP ARTIFACT VERSION: installs BUILD_DIR in a
# scratch folder; there a consumer project that depends on
# GROUP:ARTIFACT:VERSION, with its sources and javadoc jars, from the Maven
# repository of the distribution (share/vaxo/maven) compiles offline with
# Debian's Maven and its packaged plugins (/usr/share/maven-repo), with a
# scratch local repository and home. Also checks each file's .sha1. CMAKE
# names cmake when it is not the one on PATH.
set -eu
build=$1
group=$2
artifact=$3
version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CMAKE:-cmake}" --install "$build" --prefix "$work/prefix" --component java >/dev/null
repository=$work/prefix/share/vaxo/maven

release=$repository/${group//.//}/$artifact/$version
for file in "$release/$artifact-$version".{pom,jar} "$release/$artifact-$version"-{sources,javadoc}.jar; do
  if [ "$(sha1sum <"$file" | cut -d' ' -f1)" != "$(cat "$file.sha1")" ]; then
    echo "check_maven: $file does not match its .sha1" >&2
    exit 1
  fi
done

mkdir -p "$work/app/src/main/java/app" "$work/home"
dependency() {
  echo "<dependency><groupId>$group</groupId><artifactId>$artifact</artifactId><version>$version</version>$1</dependency>"
}
cat >"$work/app/pom.xml" <<POM
<?xml version="1.0" encoding="UTF-8"?>
<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>app</groupId>
  <artifactId>app</artifactId>
  <version>1</version>
  <properties>
    <project.build.sourceEncoding>UTF-8</project.build.sourceEncoding>
    <maven.compiler.source>8</maven.compiler.source>
    <maven.compiler.target>8</maven.compiler.target>
  </properties>
  <repositories>
    <repository><id>vaxo</id><url>file://$repository</url></repository>
  </repositories>
  <pluginRepositories>
    <pluginRepository><id>debian</id><url>file:///usr/share/maven-repo</url></pluginRepository>
  </pluginRepositories>
  <dependencies>
    $(dependency "")
    $(dependency "<classifier>sources</classifier>")
    $(dependency "<classifier>javadoc</classifier>")
  </dependencies>
</project>
POM
cat >"$work/app/src/main/java/app/Main.java" <<'JAVA'
package app;

import vaxo.api.wrapper.VAXOAPI;

public final class Main {
    public static void main(String[] args) {
        VAXOAPI.addMessageListener(text -> System.out.println(text));
        System.out.println(VAXOAPI.bridgeLibraryName());
    }
}
JAVA
cat >"$work/settings.xml" <<SETTINGS
<settings><localRepository>$work/local</localRepository><offline>true</offline></settings>
SETTINGS

# Offline, Maven reads file: repositories only when told that they need no network.
cd "$work/app"
HOME=$work/home mvn -B -q -o -Dstyle.color=never -s "$work/settings.xml" -Daether.offline.protocols=file compile
test -f target/classes/app/Main.class
for suffix in .jar -sources.jar -javadoc.jar; do
  test -f "$work/local/${group//.//}/$artifact/$version/$artifact-$version$suffix"
done
echo "check_maven: app compiled against $group:$artifact:$version from $repository, offline"
