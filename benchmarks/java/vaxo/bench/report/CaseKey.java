package vaxo.bench.report;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Objects;

/**
 * What one case measures, as fields: the group, the operation, the kind of
 * text and the code set it is in, the bytes of UTF-8 in and out, the client
 * threads and the number of calls. A field a case has no use for is
 * {@link #NONE} (text) or {@link #NO_COUNT} (numbers).
 */
public final class CaseKey {
    static final String NONE = "-";
    static final int NO_COUNT = -1;

    // The order rows appear in; anything not listed comes first.
    private static final List<String> GROUPS =
            Arrays.asList("forwarding", "client call", "eval", "callbacks", "heap", "codecs");
    /** The codecs' converters, in the order the table and the plot show them. */
    static final List<String> CONVERTERS = Arrays.asList("utf8_to_utf16", "utf16_to_utf8", "utf8_to_local",
            "local_to_utf8", "local_code_page_to_utf16", "utf16_to_local_code_page");
    private static final List<String> OPERATIONS = new ArrayList<>(Arrays.asList("messages", "events", "memcpy"));

    static {
        OPERATIONS.addAll(CONVERTERS);
    }

    private static final List<String> TEXTS = Arrays.asList(NONE, "ASCII", "Latin-1", "kanji", "CJK");
    private static final List<String> CODE_SETS = Arrays.asList(NONE, "UTF-8", "ISO-8859-1", "EUC-JP");

    static final Comparator<CaseKey> ORDER = Comparator.comparingInt((CaseKey k) -> GROUPS.indexOf(k.group))
            .thenComparing(k -> k.group)
            .thenComparingInt(k -> OPERATIONS.indexOf(k.operation))
            .thenComparing(k -> k.operation)
            .thenComparingInt(k -> TEXTS.indexOf(k.text))
            .thenComparing(k -> k.text)
            .thenComparingInt(k -> CODE_SETS.indexOf(k.codeSet))
            .thenComparing(k -> k.codeSet)
            .thenComparingInt(k -> k.inputBytes)
            .thenComparingInt(k -> k.outputBytes)
            .thenComparingInt(k -> k.threads)
            .thenComparingInt(k -> k.calls);

    public final String group;
    final String operation;
    final String text;
    final String codeSet;
    final int inputBytes;
    final int outputBytes;
    final int threads;
    final int calls;

    CaseKey(String group, String operation, String text, String codeSet, int inputBytes, int outputBytes,
            int threads, int calls) {
        this.group = group;
        this.operation = operation;
        this.text = text;
        this.codeSet = codeSet;
        this.inputBytes = inputBytes;
        this.outputBytes = outputBytes;
        this.threads = threads;
        this.calls = calls;
    }

    public static CaseKey forwarding(String operation) {
        return new CaseKey("forwarding", operation, NONE, NONE, NO_COUNT, NO_COUNT, NO_COUNT, NO_COUNT);
    }

    public static CaseKey eval(String text, String codeSet, int commandBytes, int resultBytes) {
        return new CaseKey("eval", "eval", text, codeSet, commandBytes, resultBytes, NO_COUNT, NO_COUNT);
    }

    public static CaseKey callbacks(String kind, int threads) {
        return new CaseKey("callbacks", kind, NONE, NONE, NO_COUNT, NO_COUNT, threads, NO_COUNT);
    }

    public static CaseKey heap(String codeSet, int calls) {
        return new CaseKey("heap", "eval", NONE, codeSet, NO_COUNT, NO_COUNT, NO_COUNT, calls);
    }

    /** The codec runs of one converter on one text, one size apart. */
    boolean sameCodecRunAs(CaseKey other) {
        return group.equals(other.group) && operation.equals(other.operation) && text.equals(other.text)
                && codeSet.equals(other.codeSet);
    }

    boolean echoes() {
        return inputBytes == outputBytes;
    }

    /** How the table names the case. */
    public String label() {
        switch (group) {
            case "eval": {
                String lengths = Numbers.size(inputBytes) + " → " + Numbers.size(outputBytes);
                return text.equals("ASCII") && codeSet.equals("UTF-8") ? lengths : text + " " + lengths + ", " + codeSet;
            }
            case "callbacks":
                return operation + ", " + threads + (threads == 1 ? " client thread" : " client threads");
            case "heap":
                return Numbers.count(calls) + " " + operation + " calls";
            case "codecs": {
                if (text.equals(NONE) || operation.equals("memcpy")) {
                    return operation + ", " + Numbers.size(inputBytes);
                }
                String in = codeSet.equals(NONE) ? text : text + " in " + codeSet;
                return operation + ", " + in + ", " + Numbers.size(inputBytes);
            }
            default:
                return operation;
        }
    }

    @Override
    public boolean equals(Object o) {
        if (!(o instanceof CaseKey)) {
            return false;
        }
        CaseKey k = (CaseKey) o;
        return group.equals(k.group) && operation.equals(k.operation) && text.equals(k.text) && codeSet.equals(k.codeSet)
                && inputBytes == k.inputBytes && outputBytes == k.outputBytes && threads == k.threads && calls == k.calls;
    }

    @Override
    public int hashCode() {
        return Objects.hash(group, operation, text, codeSet, inputBytes, outputBytes, threads, calls);
    }

    @Override
    public String toString() {
        return group + ": " + label();
    }
}
