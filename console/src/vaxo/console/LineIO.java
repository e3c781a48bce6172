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
     * Ctrl-C arrived as a signal: drops the line being typed and prompts
     * afresh; false when no line is being read.
     */
    boolean interruptReading();

    void close();
}
