// Jumps past the end of the flash.
int main(void)
{
    __asm__ volatile("jmp 0x8000");
    return 0;
}
