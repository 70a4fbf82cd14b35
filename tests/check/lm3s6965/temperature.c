/* Prints CPU_TEMP_C once the sensor has had time for two readings. */
void program(void)
{
    static int done;
    if (!done && SYS_TICK_MS >= 250) {
        done = 1;
        printf("%.1f\n", CPU_TEMP_C);
    }
}
