# Sourced: not_stripped DIR lists each ELF or PE file under DIR that still
# holds a symbol table or debug information, as file(1) reports it.
not_stripped() {
  find "$1" -type f -print0 | xargs -0 -r file -N -F $'\t' | awk -F '\t' '
    $2 ~ /ELF/ && $2 !~ /, stripped/ { print $1 }
    $2 ~ /PE32/ && $2 !~ /stripped to external PDB/ { print $1 }'
}
