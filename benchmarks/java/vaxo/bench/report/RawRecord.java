package vaxo.bench.report;

/**
 * One sample as every benchmark writes it, Java harness and native binary
 * alike: a line of tab-separated fields in the order of {@link #FIELDS}.
 */
public final class RawRecord {
    static final String FIELDS = "runtime\tprocess\tgroup\toperation\ttext\tcode_set\tinput_bytes\toutput_bytes"
            + "\tthreads\tcalls\tsubject\tmetric\tunit\tround\tvalue";
    private static final int FIELD_COUNT = FIELDS.split("\t").length;

    final String runtime;
    /** Which of the processes run for one configuration took it, from 1. */
    final int process;
    final CaseKey key;
    final String subject;
    final String metric;
    final String unit;
    final int round;
    final double value;

    public RawRecord(String runtime, int process, CaseKey key, String subject, String metric, String unit, int round,
            double value) {
        this.runtime = runtime;
        this.process = process;
        this.key = key;
        this.subject = subject;
        this.metric = metric;
        this.unit = unit;
        this.round = round;
        this.value = value;
    }

    public String line() {
        return String.join("\t", runtime, Integer.toString(process), key.group, key.operation, key.text, key.codeSet,
                count(key.inputBytes), count(key.outputBytes), count(key.threads), count(key.calls), subject, metric,
                unit, Integer.toString(round), Numbers.raw(value));
    }

    /** Throws IllegalArgumentException, naming the line, when it is not a record. */
    static RawRecord parse(String line) {
        String[] f = line.split("\t", -1);
        if (f.length != FIELD_COUNT) {
            throw new IllegalArgumentException("not a raw record (" + f.length + " fields, not " + FIELD_COUNT + "): " + line);
        }
        try {
            CaseKey key = new CaseKey(f[2], f[3], f[4], f[5], count(f[6]), count(f[7]), count(f[8]), count(f[9]));
            return new RawRecord(f[0], Integer.parseInt(f[1]), key, f[10], f[11], f[12], Integer.parseInt(f[13]),
                    Numbers.parse(f[14]));
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("a number in this raw record does not read: " + line, e);
        }
    }

    private static String count(int value) {
        return value == CaseKey.NO_COUNT ? CaseKey.NONE : Integer.toString(value);
    }

    private static int count(String text) {
        return text.equals(CaseKey.NONE) ? CaseKey.NO_COUNT : Integer.parseInt(text);
    }
}
