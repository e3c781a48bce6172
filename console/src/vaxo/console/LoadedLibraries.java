package vaxo.console;

import java.io.BufferedReader;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

import vaxo.api.wrapper.VAXOAPI;

/** Where the loader found a library, from the process's own memory map where there is one (Linux). */
final class LoadedLibraries {
    private static final String MEMORY_MAP = "/proc/self/maps";
    /** A control that only the stand-in client library exports, as its symbol table spells it. */
    private static final String STAND_IN_EXPORT = "\0vxs_script_result\0";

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

    /**
     * Where the client library was loaded from: from the memory map, else the
     * file that vaxo.client.path names (the class loads it from there or not
     * at all); null when unknown.
     */
    static String clientPath() {
        String fileName = System.mapLibraryName(VAXOAPI.clientLibraryName());
        String mapped = pathOf(fileName);
        String named = System.getProperty("vaxo.client.path", "");
        if (mapped != null || named.isEmpty()) {
            return mapped;
        }
        File file = new File(named);
        return (file.isDirectory() ? new File(file, fileName) : file).getAbsolutePath();
    }

    /** Whether the library file at this path is the stand-in client library: it exports the stand-in's controls. */
    static boolean isStandIn(String path) {
        if (path == null) {
            return false;
        }
        try {
            // Latin-1 keeps every byte as one character.
            return new String(Files.readAllBytes(Paths.get(path)), StandardCharsets.ISO_8859_1).contains(STAND_IN_EXPORT);
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }
}
