package vaxo.console;

import java.io.IOException;

/** Where the console reads its commands and prints everything, from any thread. */
interface LineIO {
    /** The next line without its line end, or null at the end of input. */
    String readLine(String prompt) throws IOException;

    /** Prints one whole line; safe from any thread, and never tears a line being typed. */
    void println(String text);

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
