package vaxo.console;

import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

/** Where the loader found a library, from the process's own memory map where there is one (Linux). */
final class LoadedLibraries {
    private static final String MEMORY_MAP = "/proc/self/maps";

    private LoadedLibraries() {
    }

    /** The path of the loaded library with this file name, or null when unknown. */
    static String pathOf(String fileName) {
        String suffix = "/" + fileName;
        try (BufferedReader maps = new BufferedReader(new InputStreamReader(
                new FileInputStream(MEMORY_MAP), StandardCharsets.UTF_8))) {
            for (String line = maps.readLine(); line != null; line = maps.readLine()) {
                int path = line.indexOf('/');
                if (path >= 0 && line.endsWith(suffix)) {
                    return line.substring(path);
                }
            }
        } catch (IOException e) {
            return null;
        }
        return null;
    }
}
