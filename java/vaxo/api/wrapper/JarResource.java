package vaxo.api.wrapper;

import java.io.IOException;
import java.net.JarURLConnection;
import java.net.URL;
import java.net.URLConnection;
import java.util.jar.Attributes;
import java.util.jar.Manifest;

/**
 * A library the jar holds, with the release of the jar that holds it: read
 * through one connection, as its own jar's manifest may not be the one the
 * package was defined from (another jar can hold classes of this package).
 */
final class JarResource {
    static final String UNVERSIONED = "unversioned";

    final byte[] content;
    final String version;

    private JarResource(byte[] content, String version) {
        this.content = content;
        this.version = version;
    }

    /** The resource at this path of the class path, or null when there is none. */
    static JarResource find(String path) throws IOException {
        URL url = JarResource.class.getResource("/" + path);
        if (url == null) {
            return null;
        }
        URLConnection connection = url.openConnection();
        String version = null;
        if (connection instanceof JarURLConnection) {
            Manifest manifest = ((JarURLConnection) connection).getManifest();
            version = manifest == null ? null
                    : manifest.getMainAttributes().getValue(Attributes.Name.IMPLEMENTATION_VERSION);
        }
        return new JarResource(BridgeExtractor.readAll(connection.getInputStream()),
                version == null ? UNVERSIONED : version);
    }
}
