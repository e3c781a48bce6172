/**
 * The client library's binding, as a named module: native access is enabled
 * for it by this name ({@code --enable-native-access=vaxo.api.wrapper}).
 */
module vaxo.api.wrapper {
    exports vaxo.api.wrapper;
}
