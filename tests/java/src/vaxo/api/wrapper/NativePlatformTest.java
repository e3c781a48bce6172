package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class NativePlatformTest {
    @ParameterizedTest(name = "os.name {0}, sun.arch.data.model {1}, os.arch {2}")
    @CsvSource(nullValues = "null", value = {
        "Linux, 64, amd64, linux-x86_64, libvx_java64.so, libvx64.so",
        "Linux, 32, i386, linux-x86, libvx_java.so, libvx.so",
        "Windows 10, 64, amd64, windows-x86_64, vx_java64.dll, vx64.dll",
        "Windows Server 2019, 32, x86, windows-x86, vx_java.dll, vx.dll",
        // Without sun.arch.data.model the width is read from os.arch.
        "Linux, null, amd64, linux-x86_64, libvx_java64.so, libvx64.so",
        "Linux, null, i686, linux-x86, libvx_java.so, libvx.so",
        // Processors the jar has no bridge for get a folder of their own.
        "Linux, 64, aarch64, linux-aarch64, libvx_java64.so, libvx64.so",
        "Mac OS X, 64, x86_64, macosx-x86_64, libvx_java64.so, libvx64.so",
        "null, null, null, unknown-unknown, libvx_java.so, libvx.so",
    })
    void namesFollowTheSystemAndTheDataModel(String os, String model, String arch, String platform, String bridge,
            String client) {
        NativePlatform names = new NativePlatform(os, model, arch);
        assertEquals(platform, names.resourcePlatform());
        assertEquals(bridge, names.bridgeFile());
        assertEquals(client, names.clientFile());
        assertEquals(bridge.contains("64") ? 32 : 64, names.otherWidth().bits());
    }
}
