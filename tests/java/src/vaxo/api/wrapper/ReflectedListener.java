package vaxo.api.wrapper;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Proxy;
import java.util.List;

/** A listener of a copy of the class that only reflection reaches: keeps each call's one argument. */
final class ReflectedListener {
    private ReflectedListener() {
    }

    /** An instance of the listener interface {@code type} (of the copy's loader) that adds to {@code arrived}. */
    static Object of(Class<?> type, List<Object> arrived) {
        InvocationHandler handler = (proxy, method, args) -> {
            if (method.getDeclaringClass() == Object.class) {
                switch (method.getName()) {
                    case "equals":
                        return proxy == args[0];
                    case "hashCode":
                        return System.identityHashCode(proxy);
                    default:
                        return type.getSimpleName();
                }
            }
            arrived.add(args[0]);
            return null;
        };
        return Proxy.newProxyInstance(type.getClassLoader(), new Class<?>[] {type}, handler);
    }
}
