package vaxo.console;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * One console command: its name, its parameters as help shows them, what it
 * does, and how it runs. The parameters also give its arity: TEXT takes the
 * rest of the line, each other word one argument, a word in brackets an
 * optional one.
 */
final class Command {
    /** Runs the command on arguments that fit its parameters; false when it failed. */
    interface Action {
        boolean run(Arguments arguments);
    }

    /** The arguments of one command line. */
    static final class Arguments {
        private final String text;
        private final String[] words;

        Arguments(String text) {
            this.text = text;
            this.words = text.isEmpty() ? new String[0] : text.split("\\s+");
        }

        /** The whole rest of the line after the command's name. */
        String text() {
            return text;
        }

        String word(int index) {
            return words[index];
        }

        /** Argument index as an int; NumberFormatException when it is not one. */
        int number(int index) {
            return Integer.parseInt(words[index]);
        }

        int count() {
            return words.length;
        }
    }

    private static final String TEXT = "TEXT";

    final String name;
    final String parameters;
    final String help;
    /** Bare words that a user may type meaning this command: answered with a hint, not sent to the client. */
    final List<String> bareWords;
    private final Action action;
    private final boolean takesText;
    private final int required;
    private final int allowed;

    Command(String name, String parameters, String help, List<String> bareWords, Action action) {
        this.name = name;
        this.parameters = parameters;
        this.help = help;
        this.bareWords = Collections.unmodifiableList(bareWords);
        this.action = action;
        List<String> words = parameters.isEmpty() ? Collections.emptyList() : Arrays.asList(parameters.split(" "));
        takesText = words.equals(Collections.singletonList(TEXT));
        required = (int) words.stream().filter(word -> !word.startsWith("[")).count();
        allowed = words.size();
    }

    Command(String name, String parameters, String help, Action action) {
        this(name, parameters, help, Collections.emptyList(), action);
    }

    /** The command with its parameters, as help and usage messages show it. */
    String synopsis() {
        return parameters.isEmpty() ? name : name + " " + parameters;
    }

    /** Whether arguments fit the parameters. */
    boolean fits(Arguments arguments) {
        if (takesText) {
            return !arguments.text().isEmpty();
        }
        return arguments.count() >= required && arguments.count() <= allowed;
    }

    boolean run(Arguments arguments) {
        return action.run(arguments);
    }
}
