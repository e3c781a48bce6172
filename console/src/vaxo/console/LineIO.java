package vaxo.console;

import java.io.IOException;

/** Where the console reads its commands and prints everything, from any thread. */
interface LineIO {
    /** The next line without its line end, or null at the end of input. */
    String readLine(String prompt) throws IOException;

    /** Prints one whole line, controls shown visibly; safe from any thread, and never tears a line being typed. */
    void println(String text);

    /**
     * Prints what made the line read last fail: where a person types, as
     * println does; for a script, on standard error as FILE:LINE: message.
     */
    void reportError(String message);

    /** True when a person types the commands. */
    boolean interactive();

    /**
     * Takes Ctrl-C (SIGINT) instead of letting it end the JVM: while a line
     * is being read it drops that line and prompts afresh; between lines it
     * runs betweenLines, which stops what the command waits for.
     */
    void onInterrupt(Runnable betweenLines);

    void close();
}
