function build_blockset(outdir)
%BUILD_BLOCKSET Build the 24 ZORVA block modules with the mex command.
%   BUILD_BLOCKSET builds them into the folder modules beside this file.
%   BUILD_BLOCKSET(OUTDIR) builds them into OUTDIR.
%
%   Each module is one Level-2 C MEX S-function named by its source,
%   modules/<Name>.cpp, built from the same sources as every other build:
%   the module, the block units it uses and the framework (C++20).
%   mex adds its version entry point to every module, Mem_Transfer
%   included; the CMake platform build leaves it out of Mem_Transfer.
%
%   This file is written by cmake/PlatformSources.cmake from the module
%   sources; the test suite checks that it matches them.
root = fileparts(mfilename('fullpath'));
if nargin < 1
    outdir = fullfile(root, 'modules');
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end
if ispc
    std = 'COMPFLAGS=$COMPFLAGS /std:c++20';
else
    std = 'CXXFLAGS=$CXXFLAGS -std=c++20';
end
opts = {'-R2017b', '-outdir', outdir, ['-I' root], ['-I' fullfile(root, 'framework', 'include')], std};
src = @(path) fullfile(root, path);
mex(opts{:}, '-output', 'Can_Events', src('modules/Can_Events.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Can_Fetch', src('modules/Can_Fetch.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Can_Restart', src('modules/Can_Restart.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Can_Standby', src('modules/Can_Standby.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Can_Transmit', src('modules/Can_Transmit.cpp'), src('blocks/can/transmit.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Dac_Output', src('modules/Dac_Output.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Hrtim_Halt', src('modules/Hrtim_Halt.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Hrtim_Readout', src('modules/Hrtim_Readout.cpp'), src('blocks/hrtim/readout.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Hrtim_Run', src('modules/Hrtim_Run.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Hrtim_Trigger', src('modules/Hrtim_Trigger.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'I2s_Continue', src('modules/I2s_Continue.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'I2s_Fetch', src('modules/I2s_Fetch.cpp'), src('blocks/i2s/fetch.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'I2s_Halt', src('modules/I2s_Halt.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'I2s_Hold', src('modules/I2s_Hold.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'I2s_Setup', src('modules/I2s_Setup.cpp'), src('blocks/i2s/setup.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Mcu_Setup', src('modules/Mcu_Setup.cpp'), src('blocks/system/mcu_setup.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Mem_Transfer', src('modules/Mem_Transfer.cpp'), src('blocks/memcopy/mem_transfer.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Pin_Output', src('modules/Pin_Output.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Register_Rw', src('modules/Register_Rw.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'SPI', src('modules/SPI.cpp'), src('blocks/serial/spi.cpp'), src('blocks/serial/data_type.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Tim_Setup', src('modules/Tim_Setup.cpp'), src('blocks/timer/timer.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Usart_Input', src('modules/Usart_Input.cpp'), src('blocks/serial/usart_input.cpp'), src('blocks/serial/data_type.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Watchdog_Indep', src('modules/Watchdog_Indep.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
mex(opts{:}, '-output', 'Watchdog_Window', src('modules/Watchdog_Window.cpp'), src('framework/src/methods.cpp'), src('framework/src/params.cpp'));
end
