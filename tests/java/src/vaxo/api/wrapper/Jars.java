package vaxo.api.wrapper;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Enumeration;
import java.util.HashSet;
import java.util.Set;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;
import java.util.jar.JarOutputStream;
import java.util.jar.Manifest;
import org.objectweb.asm.ClassReader;
import org.objectweb.asm.ClassWriter;
import org.objectweb.asm.commons.ClassRemapper;
import org.objectweb.asm.commons.Remapper;

/** Jars made from the built ones, as users' tools and other releases make them. */
final class Jars {
    private Jars() {
    }

    /**
     * Another release of the api jar: its manifest says {@code version}, and
     * each Linux bridge has other bytes (the version appended, which the
     * system loader ignores), so that it is extracted to a file of its own,
     * as another release's bridge is.
     */
    static Path otherRelease(Path apiJar, String version, Path out) throws IOException {
        try (JarFile in = new JarFile(apiJar.toFile())) {
            Manifest manifest = new Manifest(in.getManifest());
            manifest.getMainAttributes().put(Attributes.Name.IMPLEMENTATION_VERSION, version);
            try (JarOutputStream jar = new JarOutputStream(Files.newOutputStream(out), manifest)) {
                for (Enumeration<JarEntry> entries = in.entries(); entries.hasMoreElements(); ) {
                    JarEntry entry = entries.nextElement();
                    if (entry.getName().equals(JarFile.MANIFEST_NAME)) {
                        continue;
                    }
                    byte[] content = read(in, entry);
                    if (entry.getName().endsWith(".so")) {
                        ByteArrayOutputStream longer = new ByteArrayOutputStream();
                        longer.write(content);
                        longer.write(("vaxoapi " + version).getBytes(StandardCharsets.US_ASCII));
                        content = longer.toByteArray();
                    }
                    put(jar, entry.getName(), content);
                }
            }
        }
        return out;
    }

    /**
     * What a shading tool makes of the api jar and a program's classes: one
     * jar of both, and with {@code prefix} (such as {@code app/shaded}) every
     * class and resource under {@code vaxo/} moved under it, as
     * maven-shade-plugin's relocation of {@code vaxo} does: class references,
     * and string constants that start with the package's name in either
     * spelling ({@code "vaxo.client.path"}, {@code "vaxo/api/wrapper/native/"}).
     * A module descriptor is left out, as the tool leaves it.
     */
    static Path shaded(Path out, String prefix, Path apiJar, Path programJar, String programPackage)
            throws IOException {
        Remapper relocation = prefix == null ? null : new Relocation(prefix);
        Set<String> written = new HashSet<String>();
        try (JarOutputStream jar = new JarOutputStream(Files.newOutputStream(out))) {
            for (Path from : new Path[] {apiJar, programJar}) {
                try (JarFile in = new JarFile(from.toFile())) {
                    for (Enumeration<JarEntry> entries = in.entries(); entries.hasMoreElements(); ) {
                        JarEntry entry = entries.nextElement();
                        String name = entry.getName();
                        boolean take = from == apiJar ? !name.startsWith("META-INF/") : name.startsWith(programPackage);
                        if (!take || entry.isDirectory()) {
                            continue;
                        }
                        byte[] content = read(in, entry);
                        if (relocation != null) {
                            name = relocation.map(name.replaceAll("\\.class$", "")) + (name.endsWith(".class")
                                    ? ".class" : "");
                            if (entry.getName().endsWith(".class")) {
                                ClassWriter writer = new ClassWriter(0);
                                new ClassReader(content).accept(new ClassRemapper(writer, relocation), 0);
                                content = writer.toByteArray();
                            }
                        }
                        if (written.add(name)) {
                            put(jar, name, content);
                        }
                    }
                }
            }
        }
        return out;
    }

    /** The mapping of a relocation of {@code vaxo} to PREFIX/vaxo. */
    private static final class Relocation extends Remapper {
        private static final String FROM = "vaxo";
        private final String to;

        Relocation(String prefix) {
            to = prefix + "/" + FROM;
        }

        @Override
        public String map(String internalName) {
            return internalName.startsWith(FROM + "/") ? to + internalName.substring(FROM.length()) : internalName;
        }

        @Override
        public Object mapValue(Object value) {
            if (value instanceof String) {
                String text = (String) value;
                if (text.startsWith(FROM + "/") || text.startsWith("/" + FROM + "/")) {
                    return text.replaceFirst(FROM, to);
                }
                if (text.indexOf('/') < 0 && text.startsWith(FROM + ".")) {
                    return to.replace('/', '.') + text.substring(FROM.length());
                }
            }
            return super.mapValue(value);
        }
    }

    private static byte[] read(JarFile jar, JarEntry entry) throws IOException {
        try (InputStream in = jar.getInputStream(entry)) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = in.read(buffer)) > 0; ) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        }
    }

    private static void put(JarOutputStream jar, String name, byte[] content) throws IOException {
        jar.putNextEntry(new JarEntry(name));
        jar.write(content);
        jar.closeEntry();
    }
}
