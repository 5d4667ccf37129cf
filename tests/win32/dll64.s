# A 64-bit DLL with nothing in it but its entry point (DllMain returns TRUE).
.text
.globl DllMain
DllMain:
  mov $1, %eax
  ret
