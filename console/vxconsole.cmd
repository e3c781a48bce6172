@echo off
rem vxconsole [SCRIPT | -]: the console for the client library, as bin\vxconsole
rem does on Linux. Finds its jars relative to itself: share\vaxo\java\ beside
rem bin\ once installed, java\ in the build tree; the DLLs in windows\ beside
rem bin\. Runs %JAVA_HOME%\bin\java.exe, else java.exe on PATH (Java 11 or
rem later), with the options
rem in VXCONSOLE_JAVA_OPTS, and with native access enabled where the JVM knows
rem the option (JDK 17 and later).
setlocal EnableExtensions DisableDelayedExpansion

for %%i in ("%~dp0..") do set "root=%%~fi"
set "jars=%root%\share\vaxo\java"
if exist "%jars%\vxconsole.jar" goto found_jars
set "jars=%root%\java"
if exist "%jars%\vxconsole.jar" goto found_jars
echo vxconsole: no vxconsole.jar under "%root%\share\vaxo\java" or "%root%\java">&2
exit /b 2
:found_jars
set "libraries=%root%\windows"

set "java="
if defined JAVA_HOME set "java=%JAVA_HOME%\bin\java.exe"
if defined JAVA_HOME if not exist "%java%" goto wrong_java_home
if not defined JAVA_HOME for %%j in (java.exe) do set "java=%%~$PATH:j"
if not defined java goto no_java

rem JDK 24 and later warn when the class loads the bridge without it, and a
rem later JDK will refuse; JDK 16 and older reject the option. The JDK's
rem release file tells its version without starting it.
set "native_access="
set "java_version="
for %%j in ("%java%") do set "release=%%~dpj..\release"
if exist "%release%" for /f "usebackq tokens=1,* delims==" %%a in ("%release%") do if "%%a"=="JAVA_VERSION" set "java_version=%%~b"
set "feature=0"
if defined java_version for /f "tokens=1 delims=." %%f in ("%java_version%") do set "feature=%%f"
if %feature% GEQ 17 set "native_access=--enable-native-access=ALL-UNNAMED"

"%java%" %native_access% "-Djava.library.path=%libraries%" %VXCONSOLE_JAVA_OPTS% -cp "%jars%\vaxoapi.jar;%jars%\vxconsole.jar" vaxo.console.VxConsole %*
exit /b %ERRORLEVEL%

:wrong_java_home
if exist "%JAVA_HOME%\" (echo vxconsole: JAVA_HOME is wrong: "%JAVA_HOME%" has no bin\java.exe>&2) else (echo vxconsole: JAVA_HOME is wrong: there is no folder "%JAVA_HOME%">&2)
echo vxconsole: set JAVA_HOME to a JDK or JRE 11 or later, or unset it to use java.exe on PATH>&2
exit /b 2

:no_java
echo vxconsole: no java: set JAVA_HOME or put java.exe on PATH>&2
exit /b 2
