package vaxo.bench.report;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;

/**
 * A file of raw records: a header line naming the fields, then records and
 * notes (a line the report shows as it is, for something not measured).
 */
public final class RawFile {
    static final String HEADER = "#fields\t" + RawRecord.FIELDS;
    private static final String NOTE = "#note\t";

    private RawFile() {
    }

    public static void writeHeader(PrintWriter out) {
        out.println(HEADER);
    }

    public static void writeNote(PrintWriter out, String runtime, String text) {
        out.println(NOTE + runtime + "\t" + text);
    }

    /** One file of the records and notes of all of them, in their order. */
    static void merge(List<Path> files, Path out) throws IOException {
        List<String> merged = new ArrayList<>();
        merged.add(HEADER);
        for (Path file : files) {
            merged.addAll(body(file));
        }
        Files.write(out, merged, StandardCharsets.UTF_8);
    }

    /** Reads every line; throws IOException, naming the file, at the first that is neither record nor note. */
    static void read(Path file, Consumer<RawRecord> records, Consumer<String> notes) throws IOException {
        for (String line : body(file)) {
            if (line.startsWith(NOTE)) {
                String[] f = line.split("\t", 3);
                notes.accept(f.length == 3 ? f[1] + ": " + f[2] : line.substring(NOTE.length()));
            } else if (!line.isEmpty()) {
                try {
                    records.accept(RawRecord.parse(line));
                } catch (IllegalArgumentException e) {
                    throw new IOException(file + ": " + e.getMessage(), e);
                }
            }
        }
    }

    // The lines after the header.
    private static List<String> body(Path file) throws IOException {
        List<String> lines = Files.readAllLines(file, StandardCharsets.UTF_8);
        if (lines.isEmpty() || !lines.get(0).equals(HEADER)) {
            throw new IOException(file + " does not start with the raw records' header");
        }
        return lines.subList(1, lines.size());
    }
}
